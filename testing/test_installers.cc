/*
 * Prepares a builder configuration from the example and runs glaven-pack on it. CopyExampleConfig
 * lays out the folder that the other two functions work in; these go through RunCommand, which
 * finds the tool on PATH, and quote their paths for the shell.
 */
#include "testing/test_installers.h"

#include <filesystem>
#include <sstream>

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace testing_support {

void CopyExampleConfig(const std::string& config, const std::string& filterInstaller,
                       bool withShellExtension) {
  // The copy below has no overwrite option and would throw on a file that is already there.
  fs::remove_all(config);
  fs::copy(GLAVEN_SOURCE_DIR "/examples/glaven", config, fs::copy_options::recursive);
  const std::string product = GLAVEN_SOURCE_DIR "/testing/fixtures/product/";
  fs::copy_file(product + filterInstaller, config + "/files/NDISInst.exe",
                fs::copy_options::overwrite_existing);
  fs::copy_file(product + "q7clean_glaven.exe", config + "/files/q7clean_glaven.exe",
                fs::copy_options::overwrite_existing);
  if (withShellExtension) {
    fs::copy_file(GLAVEN_FIXTURE_DIR "/com_server.dll", config + "/files/Q7MigrationExt.dll");
    return;
  }
  std::istringstream script(ReadTextFile(config + "/Builder_glaven.txt"));
  std::string kept;
  for (std::string line; std::getline(script, line);)
    if (line.find("Q7MigrationExt.dll") == std::string::npos) kept += line + "\n";
  WriteTextFile(config + "/Builder_glaven.txt", kept);
}

int MakeTestKeys(const std::string& config) {
  return RunCommand("glaven-pack keygen " + Quote(config) + " --bits 512 >/dev/null");
}

int BuildTestInstaller(const std::string& config, const std::string& output, std::string* printed) {
  // Only standard output is discarded here; RunCommand's own 2>&1 stands outside the command, so
  // standard error still reaches printed.
  return RunCommand("env -C " + Quote(config) + " glaven-pack build . --output " + Quote(output) +
                        " >/dev/null",
                    printed);
}

}  // namespace testing_support
