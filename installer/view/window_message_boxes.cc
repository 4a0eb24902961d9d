/*
 * Shows message boxes as modal windows. Start brings the toolkit up and then installs the
 * presenter, which passes the platform layer's boxes to ShowWindowMessageBox without a parent
 * window. The object it returns stands for the running toolkit: destroying it undoes both steps in
 * reverse order.
 */
#include "installer/view/window_message_boxes.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/msgdlg.h>

#include "platform/message_box.h"

namespace {

class WxMessageBoxPresenter : public platform::MessageBoxPresenter {
 public:
  platform::BoxAnswer Show(const std::string& text, const std::string& caption,
                           platform::BoxIcon icon, platform::BoxButtons buttons,
                           platform::BoxAnswer /*answerWithoutUser*/) override {
    return ShowWindowMessageBox(nullptr, text, caption, icon, buttons);
  }
};

// Lives at file scope because only its address is handed out, so it outlasts each
// WindowMessageBoxes.
WxMessageBoxPresenter g_presenter;

}  // namespace

platform::BoxAnswer ShowWindowMessageBox(wxWindow* parent, const std::string& text,
                                         const std::string& caption, platform::BoxIcon icon,
                                         platform::BoxButtons buttons) {
  long style = wxCENTRE | (buttons == platform::BoxButtons::YesNo ? wxYES_NO : wxOK);
  switch (icon) {
    case platform::BoxIcon::Error: style |= wxICON_ERROR; break;
    case platform::BoxIcon::Warning: style |= wxICON_EXCLAMATION; break;
    case platform::BoxIcon::Information: style |= wxICON_INFORMATION; break;
    case platform::BoxIcon::Question: style |= wxICON_QUESTION; break;
    case platform::BoxIcon::None: style |= wxICON_NONE; break;
  }
  wxMessageDialog box(parent, wxString::FromUTF8(text), wxString::FromUTF8(caption), style);
  const int answer = box.ShowModal();
  // A one-button box gives Ok however it was dismissed; in a yes/no box anything but Yes counts as
  // No.
  if (buttons == platform::BoxButtons::Ok) return platform::BoxAnswer::Ok;
  return answer == wxID_YES ? platform::BoxAnswer::Yes : platform::BoxAnswer::No;
}

std::unique_ptr<WindowMessageBoxes> WindowMessageBoxes::Start(int& argc, char** argv) {
  // A plain GUI application object: without one the window system is never opened. Its OnInit
  // is not run, since that would parse (and refuse) our own options.
  wxApp::SetInstance(new wxApp);
  // On failure no presenter is installed, and the null result tells the caller there are no
  // windows.
  if (!wxEntryStart(argc, argv)) return nullptr;
  platform::SetMessageBoxPresenter(&g_presenter);
  return std::unique_ptr<WindowMessageBoxes>(new WindowMessageBoxes);
}

WindowMessageBoxes::~WindowMessageBoxes() {
  platform::SetMessageBoxPresenter(nullptr);
  wxEntryCleanup();
}
