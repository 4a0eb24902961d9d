#include "installer/silent_installation.h"

#include "installer/exit_codes.h"
#include "installer/installation.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"
#include "events/event_list.h"

namespace {

// No window at all: boxes go to standard error (no presenter is installed in a silent run) and
// never wait, buttons and pending messages do not exist, the report goes to the log file.
class SilentInstallationHost : public IInstallationHost {
 public:
  platform::BoxAnswer ShowMessage(const std::string& text, platform::BoxButtons buttons,
                                  platform::BoxIcon icon) override {
    return platform::ShowMessageBox(text, GetMessageBoxCaption(), icon, buttons);
  }
  void EnableNext(bool) override {}
  void EnableCancel(bool) override {}
  void ProcessPendingMessages() override {}
  void EndDialog(int) override {}
  bool IsLastPageShown() const override { return true; }
  CEventList& GetEventList() override { return m_list; }

 private:
  CEventList m_list{true};
};

}  // namespace

int RunSilentInstallation(const std::optional<std::string>& silentArgument) {
  SilentInstallationHost host;
  CInstallationEngine engine(host, true, silentArgument);
  engine.RunInstallation();
  const bool failed = engine.m_bFailed;
  engine.OnFinish();
  return failed ? kExitInstallFailed : kExitSuccess;
}
