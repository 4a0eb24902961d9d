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

void CInstallationEngine::ReportInstallException(const CInstallException& e) {
  AddEvent(m_list, EVENT_ERROR, "%s", e.GetText());
  AddEvent(m_list, EVENT_ERROR, "%s",
           GetErrorMessageText(platform::HResultFromWin32(e.GetErrorCode())));
  m_bFailed = true;
}

void CInstallationEngine::ReportUnexpectedException() {
  AddEvent(m_list, EVENT_ERROR, "Setup Error! Unexpected error occured");
  m_host.Ask({PromptId::UnexpectedError, "Unexpected error occured"});
  m_bFailed = true;
}

void CInstallationEngine::FinishRun() {
  if (!m_bSilent) {
    m_host.EnableNext(true);
    m_host.EnableCancel(false);
  }
  const std::string& product = GetProductDisplayName();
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
    const std::string program = GetInstallFolder() + kCleanupProgram;
    if (!RunProgram(MakeCommandLine(program), true)) {
      // The run still ends as usual, but nobody should believe the cleanup ran.
      const platform::DWORD error = platform::GetLastError();
      AddEvent(m_list, EVENT_WARNING, "Cleanup program \"%s\" could not be started: %s", program,
               GetErrorMessageText(platform::HResultFromWin32(error)));
    }
    AddEvent(m_list, EVENT_ERROR, "%s", done);
  } catch (...) {
    done = "Uninstall completed with errors!!!";
    AddEvent(m_list, EVENT_ERROR, "%s", done);
  }
  if (!m_bSilent) m_host.Ask({PromptId::UninstallDone, done});
}
