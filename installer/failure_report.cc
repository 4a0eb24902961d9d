// How a run ends: a thrown failure becomes lines and boxes, a failure in the second pass runs
// the product's cleanup program, and the last line says how it went.
#include <string>

#include <fmt/printf.h>

#include "core/install_exception.h"
#include "installer/installation.h"
#include "installer/process_values.h"
#include "installer/run_program.h"
#include "events/event_list.h"
#include "platform/errors.h"

namespace {

constexpr char kCleanupProgram[] = "\\q7clean_glaven.exe";

// Result codes of the dispatch range carry an error number of their own.
constexpr uint32_t kDispatchFirst = 0x80040200u;
constexpr uint32_t kDispatchLast = 0x8004FFFFu;

}  // namespace

std::string GetErrorMessageText(platform::HRESULT code) {
  std::string text = platform::FormatSystemMessage(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) return text;
  const uint32_t value = static_cast<uint32_t>(code);
  const uint32_t dispatchNumber =
      value >= kDispatchFirst && value <= kDispatchLast ? value - kDispatchFirst : 0;
  if (dispatchNumber != 0) return fmt::sprintf("IDispatch error #%d", dispatchNumber);
  return fmt::sprintf("Unknown error 0x%0lX", value);
}

void CInstallationEngine::ReportInstallException(CEventList& list, const CInstallException& e) {
  AddEvent(list, EVENT_ERROR, "%s", e.GetText());
  AddEvent(list, EVENT_ERROR, "%s",
           GetErrorMessageText(platform::HResultFromWin32(e.GetErrorCode())));
  m_bFailed = true;
}

void CInstallationEngine::ReportUnexpectedException(CEventList& list) {
  AddEvent(list, EVENT_ERROR, "Setup Error! Unexpected error occured");
  m_host.ShowMessage("Unexpected error occured", platform::BoxButtons::Ok);
  m_bFailed = true;
}

void CInstallationEngine::FinishRun(CEventList& list) {
  if (!m_bSilent) {
    m_host.EnableNext(true);
    m_host.EnableCancel(false);
  }
  const std::string& product = GetProductDisplayName();
  if (!m_bFailed) {
    AddEvent(list, EVENT_INFO, "*** %s SETUP COMPLETED SUCCESSFULLY ***", product);
    return;
  }
  AddEvent(list, EVENT_ERROR, "%s SETUP FAILED", product);
  // Shown in a silent run too (there it goes to standard error).
  m_host.ShowMessage("Setup failed. Please wait while uninstall completes!!!",
                     platform::BoxButtons::Ok);
  // A failure in the first pass has put nothing of the product in place worth removing.
  if (m_bAdminPass) return;
  RunCleanupProgram(list);
}

void CInstallationEngine::RunCleanupProgram(CEventList& list) {
  const char* done = "Uninstall completed!!!";
  try {
    const std::string program = GetInstallFolder() + kCleanupProgram;
    if (!RunProgram(MakeCommandLine(program), true)) {
      // The run still ends as usual, but nobody should believe the cleanup ran.
      const platform::DWORD error = platform::GetLastError();
      AddEvent(list, EVENT_WARNING, "Cleanup program \"%s\" could not be started: %s", program,
               GetErrorMessageText(platform::HResultFromWin32(error)));
    }
    AddEvent(list, EVENT_ERROR, "%s", done);
  } catch (...) {
    done = "Uninstall completed with errors!!!";
    AddEvent(list, EVENT_ERROR, "%s", done);
  }
  if (!m_bSilent) m_host.ShowMessage(done, platform::BoxButtons::Ok);
}
