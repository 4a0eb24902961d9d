#pragma once
// What the builder dialog asks the user: a yes/no question, a folder, a file to open, a file to
// save, each owned by the dialog. The dialog talks to this interface only, so that a test can
// answer in place of the desktop's windows. Paths here are host paths, as the desktop's choosers
// give them; the dialog's model turns them into Windows-form paths of the machine image.
#include <optional>
#include <string>

class wxWindow;

class IBuilderPrompts {
 public:
  virtual ~IBuilderPrompts() = default;
  // A Yes/No message box: true for Yes.
  virtual bool AskYesNo(wxWindow* owner, const std::string& text) = 0;
  // The folder browser; none when cancelled.
  virtual std::optional<std::string> ChooseFolder(wxWindow* owner, const std::string& title,
                                                  unsigned browseFlags,
                                                  const std::string& startFolder) = 0;
  // The open dialog, opened at startFile's folder with its name; none when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(wxWindow* owner, const std::string& filter,
                                                      const std::string& startFile) = 0;
  // The save dialog, asking before it names an existing file; none when cancelled.
  virtual std::optional<std::string> ChooseFileToSave(wxWindow* owner,
                                                      const std::string& filter) = 0;
};

// The desktop's own windows: a message box, the folder chooser and the file choosers.
class CDesktopPrompts : public IBuilderPrompts {
 public:
  bool AskYesNo(wxWindow* owner, const std::string& text) override;
  std::optional<std::string> ChooseFolder(wxWindow* owner, const std::string& title,
                                          unsigned browseFlags,
                                          const std::string& startFolder) override;
  std::optional<std::string> ChooseFileToOpen(wxWindow* owner, const std::string& filter,
                                              const std::string& startFile) override;
  std::optional<std::string> ChooseFileToSave(wxWindow* owner, const std::string& filter) override;
};

// A filter written as pairs closed by "||" ("Setup Files (*.exe)|*.exe||") in the form the file
// choosers take ("Setup Files (*.exe)|*.exe").
std::string ChooserFilter(const std::string& filter);
