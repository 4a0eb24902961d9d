#include "installer/pre_setup_notice.h"

#include <string>

#include "core/product_files.h"
#include "installer/run_program.h"
#include "platform/objects.h"
#include "platform/paths.h"
#include "platform/text.h"

bool RunPreSetupNotice() {
  std::string temp;
  if (!platform::GetTempPath(temp) || platform::Utf16Length(temp) > platform::MAX_PATH)
    return false;
  if (temp.empty() || temp.back() != '\\') temp += '\\';
  const std::string program = temp + kPreSetupProgramName;

  // A program left there by an earlier run must not be started in place of ours.
  if (!ExtractResourceToFile(kPreSetupResourceType, kPreSetupResourceNumber, program))
    return false;

  platform::NamedObject event;
  bool existed = false;
  const bool haveEvent = platform::CreateEvent(kCancelInstallEventName, false, event, existed);

  // The temporary folder's path holds blanks ("Documents and Settings").
  RunProgram(MakeCommandLine(program), true);

  if (!haveEvent) return false;
  const bool cancelled = event.IsSignalled();
  event.Close();
  return cancelled;
}
