#include "platform/posix/pending_operations.h"

#include "platform/posix/errno_map.h"

namespace platform::posix {

// Placeholder until the restart lands.
bool RecordPendingOperation(const std::string&, const std::string&, bool) {
  return Fail(ERROR_NOT_SUPPORTED);
}

}  // namespace platform::posix
