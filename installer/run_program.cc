#include "installer/run_program.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/text.h"

bool RunProgram(const std::string& commandLine, bool wait,
                const std::function<void()>& whileWaiting) {
  // The command line goes through a buffer of the platform's path size; longer ones are refused
  // rather than cut.
  if (platform::Utf16Length(commandLine) >= platform::MAX_PATH) {
    platform::SetLastError(platform::ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // A new console of its own, hidden: nothing the program prints reaches a silent run's console.
  platform::Process process;
  if (!process.StartHidden(commandLine)) return false;
  if (wait) process.Wait(whileWaiting);
  return true;
}

std::string MakeCommandLine(const std::string& programPath, const std::string& arguments) {
  std::string commandLine = platform::QuoteArgument(programPath);
  if (!arguments.empty()) commandLine += " " + arguments;
  return commandLine;
}

bool ExtractResourceToFile(const std::string& type, int number, const std::string& path) {
  std::vector<uint8_t> data;
  if (!platform::LoadOwnResource(type, number, data)) return false;
  return platform::WriteWholeFile(path, data.data(), data.size());
}
