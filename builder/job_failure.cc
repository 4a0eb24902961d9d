#include "builder/job_failure.h"

#include "core/install_exception.h"
#include "core/script_parser_exception.h"
#include "events/event_list.h"

bool RunReportingFailure(CEventList& list, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const CScriptParserException& e) {
    AddEvent(list, EVENT_ERROR, "%s", e.GetText());
  } catch (const CInstallException& e) {
    // The error code stays out of the row.
    AddEvent(list, EVENT_ERROR, "%s", e.GetText());
  } catch (...) {
    AddEvent(list, EVENT_ERROR, "Unexpected exception");
  }
  return false;
}
