#include "builder/job_failure.h"

#include <cstdint>
#include <vector>

#include "core/error_text.h"
#include "core/install_exception.h"
#include "core/script_parser_exception.h"
#include "core/signature.h"
#include "events/event_list.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace {

// A row for where the failure happened, when its text does not say.
void AddWhere(CEventList& list, const CSetupError& e) {
  const std::string where = e.DescribeWhere();
  if (!where.empty()) AddEvent(list, EVENT_ERROR, "%s", where);
}

// The signing row says only that signing failed; this one says why when the key file is the
// reason.
void AddUnreadableKey(CEventList& list, const CSigningError& e) {
  const std::string key = KeyFilePath(e.GetKeyFolder(), kPrivateKeyFileName);
  std::vector<uint8_t> blob;
  if (platform::ReadWholeFile(key, blob)) return;
  AddEvent(list, EVENT_ERROR, "the signing key %s cannot be read: %s", key,
           GetWin32ErrorText(platform::GetLastError()));
}

}  // namespace

bool RunReportingFailure(CEventList& list, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const CScriptFormatError& e) {
    // Not a message of the script grammar: the fixed row, then what and where.
    AddEvent(list, EVENT_ERROR, "Unexpected exception");
    AddEvent(list, EVENT_ERROR, "%s", e.GetText());
    AddWhere(list, e);
  } catch (const CSigningError& e) {
    AddEvent(list, EVENT_ERROR, "%s", e.GetText());
    AddWhere(list, e);
    AddUnreadableKey(list, e);
  } catch (const CSetupError& e) {
    // A CScriptParserException or CInstallException; the error code stays out of the row.
    AddEvent(list, EVENT_ERROR, "%s", e.GetText());
    AddWhere(list, e);
  } catch (...) {
    AddEvent(list, EVENT_ERROR, "Unexpected exception");
  }
  return false;
}
