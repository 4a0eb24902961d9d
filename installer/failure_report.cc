// How a run ends: a thrown failure becomes lines and boxes, a failure in the second pass runs
// the product's cleanup program, and the last line says how it went.
#include <string>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/product_files.h"
#include "events/event_list.h"
#include "installer/installation.h"
#include "installer/process_values.h"
#include "installer/run_program.h"
#include "platform/errors.h"

namespace {

// A row for where the failure happened, when its text does not say.
void AddWhere(CEventList& list, const CSetupError& e) {
  const std::string where = e.DescribeWhere();
  if (!where.empty()) AddEvent(list, EVENT_ERROR, "%s", where);
}

}  // namespace

void CInstallationEngine::ReportInstallException(const CInstallException& e) {
  AddEvent(m_list, EVENT_ERROR, "%s", e.GetText());
  AddEvent(m_list, EVENT_ERROR, "%s", GetWin32ErrorText(e.GetErrorCode()));
  AddWhere(m_list, e);
  m_bFailed = true;
}

void CInstallationEngine::ReportUnexpectedException(const CSetupError* detail) {
  AddEvent(m_list, EVENT_ERROR, "Setup Error! Unexpected error occured");
  if (detail) {
    // The script's own message (some end in a line break; one row each all the same).
    std::string text = detail->GetText();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    AddEvent(m_list, EVENT_ERROR, "%s", text);
    AddWhere(m_list, *detail);
  }
  m_host.Ask({PromptId::UnexpectedError, "Unexpected error occured"});
  m_bFailed = true;
}

void CInstallationEngine::FinishRun() {
  if (!m_bSilent) {
    m_host.EnableNext(true);
    m_host.EnableCancel(false);
  }
  const std::string& product = GetProductDisplayName();
  m_host.OnFinalLine();
  if (!m_bFailed) {
    AddEvent(m_list, EVENT_INFO, "*** %s SETUP COMPLETED SUCCESSFULLY ***", product);
    return;
  }
  AddEvent(m_list, EVENT_ERROR, "%s SETUP FAILED", product);
  // Shown in a silent run too (there it goes to standard error).
  m_host.Ask({PromptId::SetupFailed, "Setup failed. Please wait while uninstall completes!!!"});
  // A failure in the first pass has put nothing of the product in place worth removing.
  if (m_bAdminPass) return;
  RunCleanupProgram();
}

void CInstallationEngine::RunCleanupProgram() {
  const char* done = "Uninstall completed!!!";
  try {
    const std::string program = GetInstallFolder() + "\\" + kCleanupProgramName;
    if (!RunProgram(MakeCommandLine(program), true, [this] { m_host.WhileWaiting(); })) {
      // The run still ends as usual, but nobody should believe the cleanup ran.
      const platform::DWORD error = platform::GetLastError();
      AddEvent(m_list, EVENT_WARNING, "Cleanup program \"%s\" could not be started: %s", program,
               GetWin32ErrorText(error));
    }
    AddEvent(m_list, EVENT_ERROR, "%s", done);
  } catch (...) {
    done = "Uninstall completed with errors!!!";
    AddEvent(m_list, EVENT_ERROR, "%s", done);
  }
  if (!m_bSilent) m_host.Ask({PromptId::UninstallDone, done});
}
