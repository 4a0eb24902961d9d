#pragma once
// Build's output name, asked for with the save dialog. The dialog asks before it names an
// existing file, but Build writes that name with ".exe" appended (BuildOutputName): a file under
// the appended name must not be replaced unasked either, so the choice is asked again until the
// user settles on a name or cancels.
#include <optional>
#include <string>

class IOutputPrompts {
 public:
  virtual ~IOutputPrompts() = default;
  // The save dialog: a Windows-form path, or none when cancelled.
  virtual std::optional<std::string> ChooseFileToSave() = 0;
  // A Yes/No message box: true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
};

// The chosen path as the save dialog gave it (Build appends ".exe"); none when cancelled.
std::optional<std::string> ChooseOutputPath(IOutputPrompts& prompts);

// "A file named "NAME" already exists. Do you want to replace it?", NAME being the last part of
// windowsPath, as the save dialog words it.
std::string ReplaceQuestion(const std::string& windowsPath);
