// A held folder over the Win32 file functions. Windows finds names without regard to case by
// itself, so files are made through the folder's full path; no handle is held, since one would
// leave a removed folder pending deletion (access denied) instead of missing. The listing only
// answers WouldCreateNew.
#include "platform/open_folder.h"

#include <set>
#include <utility>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/win32/handle_slot.h"

namespace platform {

using win32::Fail;

struct OpenFolder::State {
  std::string path;  // as given
  std::string full;  // its full path, ending in a backslash
  std::set<std::string> names;  // ASCII-lowered
};

namespace {

// A name that is one entry of the folder as it stands; anything else goes the long way.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string::npos;
}

bool IsDeviceName(const std::string& lowered) {
  const std::string stem = lowered.substr(0, lowered.find('.'));
  static const std::set<std::string> kDevices = {"con", "prn", "aux", "nul", "clock$"};
  if (kDevices.count(stem)) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// Whether Windows makes a file of exactly this name and no other, and the ASCII-lowered listing
// is enough to tell whether one is there: no letters that Windows folds beyond ASCII, no
// trailing dots or spaces (dropped), no '~' (it may be another file's short name), no device.
bool IsSurelyItsOwnName(const std::string& name) {
  if (!IsPlainName(name)) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c >= 0x80) return false;
    if (std::string("<>:\"|?*~").find(static_cast<char>(c)) != std::string::npos) return false;
  }
  return !IsDeviceName(ToLowerAscii(name));
}

}  // namespace

OpenFolder::OpenFolder() = default;
OpenFolder::OpenFolder(OpenFolder&&) noexcept = default;
OpenFolder& OpenFolder::operator=(OpenFolder&&) noexcept = default;
OpenFolder::~OpenFolder() = default;

bool OpenFolder::IsOpen() const { return state_ != nullptr; }
void OpenFolder::Close() { state_.reset(); }

const std::string& OpenFolder::GetPath() const {
  static const std::string kNone;
  return state_ ? state_->path : kNone;
}

bool OpenFolder::Open(const std::string& path) {
  Close();
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  auto state = std::make_unique<State>();
  state->path = path;
  // Resolved now, so that a relative path keeps meaning the folder it meant at Open.
  if (!GetFullPathName(path, state->full)) return false;
  const DWORD attributes = GetFileAttributes(state->full);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return Fail(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_DIRECTORY);
  if (state->full.back() != '\\' && state->full.back() != '/') state->full += '\\';
  std::vector<FindData> entries;
  if (!ListFolder(state->full, entries)) return false;
  for (const FindData& entry : entries) {
    if (entry.name != "." && entry.name != "..") state->names.insert(ToLowerAscii(entry.name));
  }
  state_ = std::move(state);
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool OpenFolder::WouldCreateNew(const std::string& name) const {
  if (!state_ || !IsSurelyItsOwnName(name)) return false;
  if (Utf16Length(state_->full) + Utf16Length(name) >= MAX_PATH) return false;
  return state_->names.count(ToLowerAscii(name)) == 0;
}

void OpenFolder::Note(const std::string& name) {
  if (!state_ || !IsPlainName(name)) return;
  // The entry Windows makes has the name's trailing dots and spaces dropped.
  const size_t end = name.find_last_not_of(". ");
  if (end != std::string::npos) state_->names.insert(ToLowerAscii(name.substr(0, end + 1)));
}

bool OpenFolder::CreateNew(const std::string& name, File& file) const {
  file.Close();
  if (!state_) return Fail(ERROR_INVALID_HANDLE);
  if (!IsPlainName(name)) return Fail(ERROR_INVALID_NAME);
  return file.Open(state_->full + name, GENERIC_WRITE, FILE_SHARE_READ, Disposition::CreateNew);
}

bool OpenFolder::CreateAlways(const std::string& name, DWORD share, File& file) {
  file.Close();
  if (!state_) return Fail(ERROR_INVALID_HANDLE);
  if (!file.Open(state_->full + name, GENERIC_WRITE, share, Disposition::CreateAlways))
    return false;
  const DWORD opened = GetLastError();
  Note(name);
  SetLastError(opened);
  return true;
}

}  // namespace platform
