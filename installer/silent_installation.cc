#include "installer/silent_installation.h"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/error_text.h"
#include "events/event_list.h"
#include "events/setup_log_file.h"
#include "installer/exit_codes.h"
#include "installer/installation.h"
#include "installer/installation_host.h"
#include "installer/process_values.h"
#include "installer/restart_due.h"
#include "installer/run_log_header.h"
#include "installer/standard_error.h"
#include "installer/running_product.h"
#include "platform/paths.h"

namespace {

// The setup log file, keeping aside the error rows that say why a run failed: those go to
// standard error as well, where whoever started the run looks first (and a full disk may have
// kept them out of the log).
class CauseKeepingLog : public IEventSink {
 public:
  explicit CauseKeepingLog(CSetupLogFile& file) : m_file(file) {}
  void OnMessage(EventKind kind, const std::string& message) override {
    m_file.OnMessage(kind, message);
    if (kind == EVENT_ERROR && !m_bEnded) m_causes.push_back(message);
  }
  // The run's last line and the clean-up's rows after it tell no cause.
  void OnFinalLine() { m_bEnded = true; }
  const std::vector<std::string>& GetCauses() const { return m_causes; }

 private:
  CSetupLogFile& m_file;
  std::vector<std::string> m_causes;
  bool m_bEnded = false;
};

// No window at all: boxes go to standard error (no presenter is installed in a silent run) and
// never wait; there are no buttons, no progress to show and no pending messages.
class SilentInstallationHost : public IInstallationHost {
 public:
  explicit SilentInstallationHost(CauseKeepingLog& log) : m_log(log) {}
  platform::BoxAnswer Ask(const Prompt& prompt) override {
    return platform::ShowMessageBox(prompt.text, GetMessageBoxCaption(), prompt.icon,
                                    prompt.buttons);
  }
  void EnableNext(bool) override {}
  void EnableCancel(bool) override {}
  void OnRecordProgress(size_t, size_t) override {}
  void ProcessPendingMessages() override {}
  void OnStepStarting() override {}
  void EndDialog(int) override {}
  void OnFinalLine() override { m_log.OnFinalLine(); }

 private:
  CauseKeepingLog& m_log;
};

// The log's path, with the host's where the image stands in for the machine.
std::string LogPathText(const std::string& logPath) {
  std::string host;
  if (platform::TranslatePath(logPath, host) && host != logPath)
    return fmt::format("{} ({})", logPath, host);
  return logPath;
}

void TellCauseOnStandardError(const std::vector<std::string>& causes, const std::string& logPath) {
  for (const std::string& cause : causes) TellOnStandardError(cause);
  if (logPath.empty())
    TellOnStandardError("no setup log was written: the computer has no Windows folder");
  else
    TellOnStandardError("setup log: " + LogPathText(logPath));
}

// Once, at the end of the run: what the log does not hold.
void TellLogTroubles(const CSetupLogFile& logFile) {
  if (logFile.WasDeletedDuringRun())
    TellOnStandardError(fmt::format(
        "the setup log {} was deleted during the run; the rows after that are in a new file of "
        "that name", LogPathText(logFile.GetPath())));
  const size_t lost = logFile.GetLostRows();
  if (lost > 0)
    TellOnStandardError(fmt::format("the setup log {} lost {} {}: {}", LogPathText(logFile.GetPath()),
                                    lost, lost == 1 ? "row" : "rows",
                                    GetWin32ErrorText(logFile.GetLostRowsError())));
}

// The first row of this run's part of the log, which earlier runs have added to.
std::string RunLogHeader() {
  std::string version;
  if (!GetOwnProductVersionText(version)) version.clear();
  return MakeRunLogHeader(version, IsUpdateMode(), GetCommandLineText());
}

// The last row of a run that leaves its restart to whoever started it, and the same on
// standard error.
void TellRestartDue(CEventList& list, RunOutcome outcome) {
  const char* row = outcome == RunOutcome::Succeeded
                        ? "Restart required: restart the computer to finish the installation"
                        : "Restart required: restart the computer to finish the cleanup";
  AddEvent(list, EVENT_WARNING, "%s", row);
  TellOnStandardError(row);
}

}  // namespace

void LogRefusedSilentRun(const std::string& message) {
  CSetupLogFile logFile(GetSetupLogFilePath());
  logFile.OnMessage(EVENT_INFO, RunLogHeader());
  logFile.OnMessage(EVENT_ERROR, message);
  TellLogTroubles(logFile);
}

int RunSilentInstallation(const std::optional<std::string>& silentArgument) {
  // The report goes to the setup log file instead of rows.
  CSetupLogFile logFile(GetSetupLogFilePath());
  CauseKeepingLog log(logFile);
  CEventList list;
  list.SetFileMode(log);
  SilentInstallationHost host(log);
  CInstallationEngine engine(host, list, true, silentArgument);
  AddEvent(list, EVENT_INFO, "%s", RunLogHeader());
  engine.RunInstallation();
  const bool failed = engine.IsFailed();
  if (failed) TellCauseOnStandardError(log.GetCauses(), logFile.GetPath());
  bool restartDue = false;
  if (IsRestartLeftOut()) {
    restartDue = IsRestartDueAfter(engine.GetOutcome());
    if (restartDue) TellRestartDue(list, engine.GetOutcome());
  } else {
    engine.OnFinish();
  }
  TellLogTroubles(logFile);
  return ExitCodeFor(engine.GetOutcome(), restartDue);
}
