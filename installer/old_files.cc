#include "installer/old_files.h"

#include "platform/files.h"

namespace {

constexpr char kOldSuffix[] = "_old";
// Names tried after "_old": a file that cannot be deleted is rare, a hundred of them is damage.
constexpr int kOldNames = 100;

}  // namespace

bool COldFiles::ScheduleDeletion(const std::string& path) {
  if (m_scheduled.count(path) != 0) return true;
  if (!platform::MoveFileEx(path, "", platform::MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
  m_scheduled.insert(path);
  return true;
}

bool COldFiles::MoveAside(const std::string& path, std::string* oldPath) {
  for (int n = 1; n <= kOldNames; ++n) {
    const std::string old = path + kOldSuffix + (n == 1 ? std::string() : std::to_string(n));
    const platform::DWORD attributes = platform::GetFileAttributes(old);
    if (attributes != platform::INVALID_FILE_ATTRIBUTES) {
      if (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) continue;
      if (!platform::DeleteFile(old)) {
        // Deleted by the restart, then; it may be waiting for it already.
        ScheduleDeletion(old);
        continue;
      }
    }
    if (!ScheduleDeletion(old)) return false;
    if (!platform::MoveFile(path, old)) return false;
    if (oldPath) *oldPath = old;
    return true;
  }
  platform::SetLastError(platform::ERROR_ALREADY_EXISTS);
  return false;
}
