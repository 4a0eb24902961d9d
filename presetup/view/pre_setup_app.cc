// GlavenPreSetup: the pre-setup notice that GlavenSetup carries, writes to the temporary folder
// and waits for. It takes no arguments, writes nothing, and its exit code carries nothing: the
// installer learns of a cancel from the event alone.
#include <string>

#include <wx/app.h>

#include "platform/machine.h"
#include "platform/paths.h"
#include "presetup/message_page.h"
#include "presetup/view/browser_storage.h"
#include "presetup/view/pre_setup_dlg.h"

class CPreSetupApp : public wxApp {
 public:
  bool OnInit() override { return true; }

  // The one dialog runs here, so that the process ends as soon as it closes.
  int OnRun() override {
    std::string error;
    platform::EnsureMachine(error);  // without the image a cancel only closes
    std::string modulePath;
    platform::GetModuleFileName(modulePath);
    CPreSetupDlg dialog(nullptr, MessagePageUrl(), modulePath);
    SetTopWindow(&dialog);
    // Started hidden by the installer, it must still be seen: it is what the installer waits for.
    dialog.Raise();
    dialog.ShowModal();
    return 0;
  }
};

wxIMPLEMENT_APP_NO_MAIN(CPreSetupApp);

int main(int argc, char** argv) {
  KeepBrowserStorageOff();
  return wxEntry(argc, argv);
}
