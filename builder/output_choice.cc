#include "builder/output_choice.h"

#include "builder/builder_jobs.h"
#include "core/file_exists.h"
#include "platform/path_parts.h"

std::string ReplaceQuestion(const std::string& windowsPath) {
  return "A file named \"" + platform::BaseName(windowsPath, '\\') +
         "\" already exists. Do you want to replace it?";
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
