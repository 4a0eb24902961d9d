#include "platform/open_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"
#include "platform/text.h"

namespace platform {

using posix::Fail;

struct OpenFolder::State {
  std::string path;  // as given
  std::string host;
  int fd = -1;
  // Names by their ASCII-lowered spelling, each set in byte order: the exact name if it is
  // there, else the first of the set, is the one a Windows-form path finds.
  std::unordered_map<std::string, std::set<std::string>> names;

  bool Listed(const std::string& name) const {
    auto it = names.find(ToLowerAscii(name));
    return it != names.end() && !it->second.empty();
  }

  ~State() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

bool IsWindowsForm(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

// A name that is one entry of the folder as it stands; anything else goes the long way, where
// a Windows-form path is refused or trimmed as Windows does it.
bool IsPlainName(const std::string& name, bool windowsForm) {
  if (windowsForm) return IsNameKeptAsIs(name);
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string::npos;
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
  auto state = std::make_unique<State>();
  state->path = path;
  if (!TranslatePath(path, state->host)) return false;
  if (state->host.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  state->fd = ::open(state->host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state->fd < 0) {
    if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(errno == ENOTDIR ? ERROR_DIRECTORY : posix::Win32FromErrno(errno));
  }
  // The listing is read through a second descriptor, so that the held one keeps no position.
  int listFd = ::openat(state->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!dir) {
    const int err = errno;
    if (listFd >= 0) ::close(listFd);
    return Fail(posix::Win32FromErrno(err));
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") state->names[ToLowerAscii(name)].insert(name);
  }
  ::closedir(dir);
  state_ = std::move(state);
  return true;
}

bool OpenFolder::WouldCreateNew(const std::string& name) const {
  if (!state_ || !IsPlainName(name, IsWindowsForm(state_->path))) return false;
  if (IsWindowsForm(state_->path) && Utf16Length(state_->path) + 1 + Utf16Length(name) >= MAX_PATH)
    return false;
  return !state_->Listed(name);
}

void OpenFolder::Note(const std::string& name) {
  if (state_ && IsPlainName(name, IsWindowsForm(state_->path)))
    state_->names[ToLowerAscii(name)].insert(name);
}

bool OpenFolder::CreateNew(const std::string& name, File& file) const {
  file.Close();
  if (!state_) return Fail(ERROR_INVALID_HANDLE);
  if (!IsPlainName(name, IsWindowsForm(state_->path))) return Fail(ERROR_INVALID_NAME);
  const int fd = ::openat(state_->fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          posix::NewFileMode(name));
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST) return Fail(ERROR_FILE_EXISTS);
    if (err == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(err == EISDIR ? ERROR_ACCESS_DENIED : posix::Win32FromErrno(err));
  }
  file.handle_ = fd;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool OpenFolder::CreateAlways(const std::string& name, DWORD share, File& file) {
  file.Close();
  if (!state_) return Fail(ERROR_INVALID_HANDLE);
  State& s = *state_;
  const bool windowsForm = IsWindowsForm(s.path);
  if (!IsPlainName(name, windowsForm) ||
      (windowsForm && Utf16Length(s.path) + 1 + Utf16Length(name) >= MAX_PATH)) {
    const bool slash = !s.path.empty() && (s.path.back() == '\\' || s.path.back() == '/');
    return file.Open(s.path + (slash ? "" : windowsForm ? "\\" : "/") + name, GENERIC_WRITE, share,
                     Disposition::CreateAlways);
  }

  std::set<std::string>& spellings = s.names[ToLowerAscii(name)];
  auto entryName = [&]() -> std::string {
    if (spellings.empty() || spellings.count(name)) return name;
    return *spellings.begin();
  };
  std::string entry = entryName();
  int fd = -1;
  bool existed = false;
  for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
    if (spellings.empty()) {
      fd = ::openat(s.fd, entry.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    posix::NewFileMode(entry));
      if (fd >= 0 || errno != EEXIST) break;
      spellings.insert(entry);  // made by someone else since the listing was read
      continue;
    }
    fd = ::openat(s.fd, entry.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      existed = true;
      break;
    }
    if (errno != ENOENT) break;
    spellings.erase(entry);  // gone since: the next spelling, or a new file
    entry = entryName();
  }
  if (fd >= 0 && !existed) spellings.insert(entry);
  if (fd < 0) {
    const int err = errno;
    // A held folder that has been removed: nothing can be made in it any more.
    if (err == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(err == EISDIR ? ERROR_ACCESS_DENIED : posix::Win32FromErrno(err));
  }
  if (existed) {
    auto refuse = [fd](DWORD code) {
      ::close(fd);
      return Fail(code);
    };
    struct stat st;
    if (::fstat(fd, &st) != 0) return refuse(posix::Win32FromErrno(errno));
    if (S_ISDIR(st.st_mode)) return refuse(ERROR_ACCESS_DENIED);
    // Windows refuses to write to a read-only file, whoever asks (root included).
    if (posix::IsReadOnlyMode(st.st_mode)) return refuse(ERROR_ACCESS_DENIED);
    if (st.st_size > 0 && ::ftruncate(fd, 0) != 0) return refuse(posix::Win32FromErrno(errno));
  }
  file.handle_ = fd;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return true;
}

}  // namespace platform
