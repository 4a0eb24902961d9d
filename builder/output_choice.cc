/*
 * Repeats the save dialog until the user cancels, or the name Build will write is settled.
 */
#include "builder/output_choice.h"

#include "builder/builder_jobs.h"
#include "core/system_helpers.h"

std::string ReplaceQuestion(const std::string& windowsPath) {
  const size_t slash = windowsPath.find_last_of('\\');
  const std::string name = slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
  return "A file named \"" + name + "\" already exists. Do you want to replace it?";
}

std::optional<std::string> ChooseOutputPath(IOutputPrompts& prompts) {
  for (;;) {
    std::optional<std::string> chosen = prompts.ChooseFileToSave();
    if (!chosen) return std::nullopt;
    // For "C:\out\setup" the check is made on setup.exe. The unextended choice is returned, as
    // Build appends the extension itself.
    const std::string output = BuildOutputName(*chosen);
    // The dialog itself asked about the name it gave.
    if (output == *chosen || !FileExists(output) || prompts.AskYesNo(ReplaceQuestion(output)))
      return chosen;
  }
}
