#include "installer/silent_installation.h"

#include "events/event_list.h"
#include "events/setup_log_file.h"
#include "installer/exit_codes.h"
#include "installer/installation.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"

namespace {

// No window at all: boxes go to standard error (no presenter is installed in a silent run) and
// never wait; there are no buttons, no progress to show and no pending messages.
class SilentInstallationHost : public IInstallationHost {
 public:
  platform::BoxAnswer Ask(const Prompt& prompt) override {
    return platform::ShowMessageBox(prompt.text, GetMessageBoxCaption(), prompt.icon,
                                    prompt.buttons);
  }
  void EnableNext(bool) override {}
  void EnableCancel(bool) override {}
  void OnRecordProgress(size_t, size_t) override {}
  void ProcessPendingMessages() override {}
  void EndDialog(int) override {}
  bool IsLastPageShown() const override { return true; }
};

}  // namespace

int RunSilentInstallation(const std::optional<std::string>& silentArgument) {
  // The report goes to the setup log file instead of rows.
  CSetupLogFile logFile(GetSetupLogFilePath());
  CEventList list;
  list.SetFileMode(logFile);
  SilentInstallationHost host;
  CInstallationEngine engine(host, list, true, silentArgument);
  engine.RunInstallation();
  const bool failed = engine.IsFailed();
  engine.OnFinish();
  return failed ? kExitInstallFailed : kExitSuccess;
}
