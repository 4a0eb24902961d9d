#include "platform/paths.h"

#include <fcntl.h>
#include <fmt/printf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/machine.h"
#include "platform/path_parts.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"
#include "platform/posix/folder_listings.h"
#include "platform/text.h"

namespace platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

// Characters Windows refuses in a name (ERROR_INVALID_NAME), after the drive's colon.
bool HasInvalidNameCharacter(const std::string& windowsPath) {
  for (size_t i = 2; i < windowsPath.size(); ++i)
    if (IsRefusedNameCharacter(windowsPath[i])) return true;
  return false;
}

// "\\server\share", "\\?\C:\x", "\\.\DEVICE": forms the image has nothing behind.
bool IsNetworkOrDeviceForm(const std::string& path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[0] == '\\' || path[1] == '\\');
}

// Components after the drive, "." dropped and ".." applied (never above the root), trimmed as
// Windows trims them: a folder's name loses one trailing dot, the last name all its trailing
// dots and spaces ("a.txt. " is "a.txt"; a name of nothing else names its folder).
std::vector<std::string> SplitComponents(const std::string& rest) {
  std::vector<std::string> parts;
  parts.reserve(8);
  for (size_t i = 0; i <= rest.size();) {
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string_view part(rest.data() + i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      if (j < rest.size()) {
        if (part.back() == '.') part.remove_suffix(1);
      } else {
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
      }
      if (!part.empty()) parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

// The entry of folder that answers to name: the exact one, else the first (in byte order) that
// matches without regard to letter case. False when there is none.
// exactMissing: the caller has just seen that the exact name is not there; folderStat is the
// folder's lstat when the caller has it.
bool FindEntry(const std::string& folder, const std::string& name, std::string& found,
               bool exactMissing = false, const struct stat* folderStat = nullptr) {
  std::string exact = (folder == "/" ? "" : folder) + "/" + name;
  struct stat st;
  if (!exactMissing && ::lstat(exact.c_str(), &st) == 0) {
    found = name;
    return true;
  }
  return posix::FindNameIgnoringCase(folder, folderStat, name, found);
}

std::string DriveCHostRoot() { return MachineRoot() + "/drive_c"; }

std::string AbsoluteHost(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(hostPath, ec);
  if (ec) p = hostPath;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// rest of path below prefix, or false when path is not at or under prefix.
bool Below(const std::string& path, const std::string& prefix, std::string& rest) {
  if (path == prefix) {
    rest.clear();
    return true;
  }
  if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
      path[prefix.size()] == '/') {
    rest = path.substr(prefix.size() + 1);
    return true;
  }
  return false;
}

std::string Backslashes(std::string s) {
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

}  // namespace

bool TranslatePath(const std::string& path, std::string& hostPath) {
  if (path.empty()) return posix::Fail(ERROR_PATH_NOT_FOUND);
  if (IsNetworkOrDeviceForm(path)) return posix::Fail(ERROR_BAD_PATHNAME);

  std::string windowsPath = path;
  // "\dir": the root of the current folder's drive, as on Windows.
  if (path[0] == '\\') windowsPath = GetCurrentDirectory().substr(0, 2) + path;
  // "..\x\y" is a Windows path relative to the current folder ("\" never stays in a name).
  if (!HasDrive(windowsPath) && path[0] != '/' && path.find('\\') != std::string::npos &&
      !GetFullPathName(path, windowsPath))
    return false;
  if (!HasDrive(windowsPath)) {
    hostPath = path;  // a host path, taken as it is
    return true;
  }
  if (Utf16Length(windowsPath) >= MAX_PATH) return posix::Fail(ERROR_FILENAME_EXCED_RANGE);
  if (HasInvalidNameCharacter(windowsPath)) return posix::Fail(ERROR_INVALID_NAME);

  std::string base;
  char drive = static_cast<char>(windowsPath[0] & ~0x20);
  if (drive == 'C') {
    std::string error;
    if (!EnsureMachine(error)) return posix::Fail(ERROR_PATH_NOT_FOUND);
    base = DriveCHostRoot();
  } else if (drive != 'Z') {
    return posix::Fail(ERROR_PATH_NOT_FOUND);
  }
  // "X:name" is taken from the drive's root: processes here keep no folder per drive.
  const std::vector<std::string> parts = SplitComponents(windowsPath.substr(2));
  // An existing path is its own answer: each of its folders exists under the exact name, and
  // the exact name wins. Otherwise the longest prefix that exists as spelled needs no matching
  // either (a new file in an existing folder costs two lookups and one listing).
  std::vector<size_t> ends;  // length of base after each component spelled as given
  ends.reserve(parts.size());
  std::string exact = base;
  for (const std::string& part : parts) {
    exact += "/" + part;
    ends.push_back(exact.size());
  }
  struct stat st;
  size_t known = parts.size();
  std::string probe;
  for (; known > 0; --known) {
    probe.assign(exact, 0, ends[known - 1]);
    if (::lstat(probe.c_str(), &st) == 0) break;
  }
  if (known == parts.size()) {
    hostPath = exact.empty() ? "/" : exact;
    return true;
  }
  if (known > 0) base = exact.substr(0, ends[known - 1]);
  bool walking = true;
  for (size_t i = known; i < parts.size(); ++i) {
    std::string name = parts[i];
    if (walking)
      walking = FindEntry(base.empty() ? "/" : base, parts[i], name, i == known,
                          i == known && known > 0 ? &st : nullptr);
    base += "/" + name;
  }
  hostPath = base.empty() ? "/" : base;
  return true;
}

namespace {

// realpath of drive C, kept for the image it was taken of: the builder asks once per input file,
// and resolving walks every component of the image's path again (a readlink each).
std::string ResolvedDriveC(const std::string& driveC) {
  static std::mutex lock;
  static std::string cachedFor, cached;
  std::lock_guard<std::mutex> guard(lock);
  if (cachedFor == driveC && !cached.empty()) return cached;
  char resolved[PATH_MAX];
  if (!::realpath(driveC.c_str(), resolved)) return "";
  cachedFor = driveC;
  cached = resolved;
  return cached;
}

}  // namespace

std::string HostToWindowsPath(const std::string& hostPath) {
  std::string abs = AbsoluteHost(hostPath);
  std::string rest;
  std::string driveC = DriveCHostRoot();
  if (Below(abs, driveC, rest)) return "C:\\" + Backslashes(rest);
  // The image may be reached through a link while the path came resolved (/proc/self/exe).
  const std::string resolved = ResolvedDriveC(driveC);
  if (!resolved.empty() && Below(abs, resolved, rest)) return "C:\\" + Backslashes(rest);
  return "Z:" + Backslashes(abs);
}

bool GetFullPathName(const std::string& path, std::string& fullPath) {
  if (path.empty()) return posix::Fail(ERROR_INVALID_NAME);
  if (IsNetworkOrDeviceForm(path)) return posix::Fail(ERROR_BAD_PATHNAME);

  std::string drive, rest;
  if (HasDrive(path)) {
    drive = path.substr(0, 2);
    rest = path.substr(2);
  } else if (path[0] == '/') {
    std::string windows = HostToWindowsPath(path);
    drive = windows.substr(0, 2);
    rest = windows.substr(2);
  } else {
    std::string current = GetCurrentDirectory();
    if (!HasDrive(current)) return posix::Fail(ERROR_PATH_NOT_FOUND);
    drive = current.substr(0, 2);
    rest = path[0] == '\\' ? path : current.substr(2) + "\\" + path;
  }
  std::string full = drive + "\\";
  std::vector<std::string> parts = SplitComponents(rest);
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  if (!parts.empty() && IsSeparator(path.back())) full += "\\";
  if (Utf16Length(full) >= MAX_PATH) return posix::Fail(ERROR_FILENAME_EXCED_RANGE);
  fullPath = full;
  return true;
}

namespace {

// The full path of an existing file or folder, and its host path.
bool ExistingFullPath(const std::string& path, std::string& full, std::string& host) {
  if (!GetFullPathName(path, full) || !TranslatePath(full, host)) return false;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return posix::FailFromErrnoFor(host);
  return true;
}

}  // namespace

// The image has no short names: the long name is the name found on disk.
bool GetLongPathName(const std::string& path, std::string& longPath) {
  std::string full, host;
  if (!ExistingFullPath(path, full, host)) return false;
  longPath = HostToWindowsPath(host);
  if (IsSeparator(full.back()) && !IsSeparator(longPath.back())) longPath += "\\";
  return true;
}

bool GetShortPathName(const std::string& path, std::string& shortPath) {
  std::string host;
  return ExistingFullPath(path, shortPath, host);
}

std::string GetCurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (!::getcwd(buffer.data(), buffer.size())) {
    posix::FailFromErrno();
    return "";
  }
  return HostToWindowsPath(buffer.data());
}

bool SetCurrentDirectory(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  if (::chdir(host.c_str()) != 0) return posix::FailFromErrno();
  return true;
}

bool GetModuleHostPath(std::string& hostPath) {
  std::vector<char> buffer(PATH_MAX);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n < 0) return posix::FailFromErrno();
  hostPath.assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

bool GetModuleFileName(std::string& path) {
  std::string host;
  if (!GetModuleHostPath(host)) return false;
  std::string windows = HostToWindowsPath(host);
  if (Utf16Length(windows) >= MAX_PATH) return posix::Fail(ERROR_INSUFFICIENT_BUFFER);
  path = windows;
  return true;
}

bool GetTempPath(std::string& path) {
  std::string error;
  if (!EnsureMachine(error)) return posix::Fail(ERROR_PATH_NOT_FOUND);
  path = "C:\\Documents and Settings\\" + UserName() + "\\Local Settings\\Temp\\";
  return true;
}

bool GetTempFileName(const std::string& folder, const std::string& prefix, std::string& path) {
  std::string hostFolder;
  if (folder.empty()) return posix::Fail(ERROR_DIRECTORY);
  if (!TranslatePath(folder, hostFolder)) return false;
  struct stat st;
  if (::stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return posix::Fail(ERROR_DIRECTORY);

  // The first three characters of the prefix; they become part of a file name.
  std::u16string wide = Utf8ToUtf16(prefix);
  std::string head = Utf16ToUtf8(wide.substr(0, 3));
  for (unsigned char c : head)
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return posix::Fail(ERROR_INVALID_NAME);

  std::string separator =
      IsSeparator(folder.back()) ? "" : (HasDrive(folder) || folder[0] == '\\' ? "\\" : "/");
  if (Utf16Length(folder + separator + head) + 8 >= MAX_PATH)
    return posix::Fail(ERROR_FILENAME_EXCED_RANGE);

  // Like Windows, start from the clock and count up past names in use.
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  unsigned start =
      static_cast<unsigned>((ticks ^ (static_cast<long long>(::getpid()) << 7)) & 0xFFFF);
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    unsigned unique = (start + i) % 0xFFFF + 1;  // 1..0xFFFF
    std::string name = head + fmt::sprintf("%04X.tmp", unique);
    int fd =
        ::open((hostFolder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      path = folder + separator + name;
      return true;
    }
    if (errno != EEXIST) return posix::FailFromErrno();
  }
  return posix::Fail(ERROR_FILE_EXISTS);
}

}  // namespace platform
