#pragma once
// Message boxes as Windows shows them: MessageBoxW over the window that asks, with the setup's
// caption, the icon and buttons the caller names.
#include <windows.h>

#include <string>

#include "platform/message_box.h"

// Shows the box owned by `owner` (null: no owner). A Yes/No box answers No to anything but Yes:
// Escape gives IDCANCEL under Wine.
platform::BoxAnswer ShowWin32MessageBox(HWND owner, const std::string& text,
                                        const std::string& caption, platform::BoxIcon icon,
                                        platform::BoxButtons buttons);

// The process's presenter while windows may be shown: every platform::ShowMessageBox becomes a
// box owned by the active window of the thread.
class CWin32MessageBoxes : public platform::MessageBoxPresenter {
 public:
  CWin32MessageBoxes() { platform::SetMessageBoxPresenter(this); }
  ~CWin32MessageBoxes() override { platform::SetMessageBoxPresenter(nullptr); }
  CWin32MessageBoxes(const CWin32MessageBoxes&) = delete;
  CWin32MessageBoxes& operator=(const CWin32MessageBoxes&) = delete;

  platform::BoxAnswer Show(const std::string& text, const std::string& caption,
                           platform::BoxIcon icon, platform::BoxButtons buttons,
                           platform::BoxAnswer answerWithoutUser) override;
};
