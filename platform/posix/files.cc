/*
 * Carries out Windows-style operations on whole files and folders with POSIX calls. Each path is
 * first translated to a host path, then the rules POSIX does not enforce, such as read-only files
 * and held files, are checked, and only then is the file system changed. Failures end as a last
 * error, so errno is saved wherever a cleanup call could overwrite it before it is mapped. Moves
 * go through Move for the rules and Rename for the work, with a copy as fallback between file
 * systems; delayed moves are only recorded.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path_parts.h"
#include "platform/paths.h"
#include "platform/posix/descriptor_io.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/file_rules.h"
#include "platform/posix/pending_operations.h"
#include "platform/text.h"

namespace platform {

namespace {

using posix::Fail;
using posix::FailFromErrno;
using posix::FailFromErrnoFor;

DWORD AttributesOf(const struct stat& st) {
  // Folders here ignore the read-only attribute, as Windows does for writing into them.
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return posix::IsReadOnlyMode(st.st_mode) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

bool ReadAll(int fd, std::vector<uint8_t>& data) {
  data.clear();
  struct stat st;
  // The size serves only to reserve room; a failed fstat or a size of 0 does not stop the reading.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  return posix::ReadToEnd(fd, data);
}

// A file copy for moves between file systems (C: and Z: may lie on different ones).
bool CopyFileContents(const std::string& from, const std::string& to, bool replace) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailFromErrnoFor(from);
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return Fail(ERROR_ACCESS_DENIED);  // folders do not move between volumes
  }
  // Without replace, O_EXCL refuses a target that appeared after Move looked for it.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  int out = ::open(to.c_str(), flags, st.st_mode & 07777);
  if (out < 0) {
    int err = errno;
    ::close(in);
    errno = err;
    return FailFromErrnoFor(to);
  }
  std::vector<uint8_t> data;
  // The copy is synced before success is reported, because Rename then deletes the source.
  bool ok = ReadAll(in, data) && posix::WriteAll(out, data.data(), data.size()) && ::fsync(out) == 0;
  int err = errno;
  ::close(in);
  // close stands first so that it runs even when the copy has already failed.
  ok = ::close(out) == 0 && ok;
  if (!ok) {
    ::unlink(to.c_str());
    errno = err;
    return FailFromErrno();
  }
  return true;
}

// Windows runs a file by its name, so a file that arrives under a program's name can be run:
// it gets the execute bits that match its read bits. The move stands even when this fails.
void MakeRunnableIfProgram(const std::string& hostPath) {
  if (!posix::RunsAsProgram(BaseName(hostPath, '/'))) return;
  struct stat st;
  // lstat keeps symbolic links out: chmod would follow one and change the file it points to.
  if (::lstat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  mode_t mode = st.st_mode & 07777;
  // Each read bit shifted by two lands on the execute bit of the same class: 0644 gives 0755, and
  // 0640 gives 0750, with nothing for others.
  mode_t runnable = mode | ((mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2);
  if (runnable != mode) ::chmod(hostPath.c_str(), runnable);
}

// The move itself, after the rules: never over an existing name unless replace is set.
bool Rename(const std::string& from, const std::string& to, bool replace) {
  // RENAME_NOREPLACE makes the kernel check and rename in one step, so a target created since
  // Move's own check is not overwritten.
  unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) {
    MakeRunnableIfProgram(to);
    return true;
  }
  // A rename cannot cross file systems. The source is unlinked only once its copy is complete.
  if (errno == EXDEV) {
    if (!CopyFileContents(from, to, replace)) return false;
    if (::unlink(from.c_str()) != 0) return FailFromErrnoFor(from);
    MakeRunnableIfProgram(to);
    return true;
  }
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // ENOENT may concern either name. If the source is still there, the folder of the target must be
  // what is missing.
  if (errno == ENOENT) {
    struct stat st;
    return Fail(::lstat(from.c_str(), &st) != 0 ? posix::MissingFileError(from)
                                                : ERROR_PATH_NOT_FOUND);
  }
  return FailFromErrno();
}

bool Move(const std::string& from, const std::string& to, bool replace) {
  std::string hostFrom, hostTo;
  if (!TranslatePath(from, hostFrom) || !TranslatePath(to, hostTo)) return false;
  struct stat source;
  // lstat, so that a symbolic link is moved itself, even one whose target is gone.
  if (::lstat(hostFrom.c_str(), &source) != 0) return FailFromErrnoFor(hostFrom);
  if (hostTo == hostFrom) {
    // The target matched the source without regard to letter case: a change of spelling.
    std::string::size_type cut = to.find_last_of("\\/");
    std::string spelling = cut == std::string::npos ? to : to.substr(cut + 1);
    // For example, a host file "readme.txt" moved to "C:\Data\README.txt" keeps its folder and
    // takes the last part, "README.txt", as typed.
    std::string renamed = FolderOf(hostFrom, '/') + "/" + spelling;
    // A target ending in a separator has no last part, and an unchanged spelling needs no rename;
    // both count as done.
    if (spelling.empty() || renamed == hostFrom) return true;
    return Rename(hostFrom, renamed, false);
  }
  struct stat target;
  bool targetExists = ::lstat(hostTo.c_str(), &target) == 0;
  if (targetExists) {
    if (!replace) return Fail(ERROR_ALREADY_EXISTS);
    // Windows replaces neither folders nor read-only files.
    if (S_ISDIR(target.st_mode) || posix::IsReadOnlyMode(target.st_mode))
      return Fail(ERROR_ACCESS_DENIED);
  }
  return Rename(hostFrom, hostTo, replace);
}

}  // namespace

DWORD GetFileAttributes(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  // stat follows links, so a link is described by its target and a broken one counts as missing.
  if (::stat(host.c_str(), &st) != 0) {
    FailFromErrnoFor(host);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(st);
}

bool SetFileAttributes(const std::string& path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_INVALID_PARAMETER);
  std::string host;
  if (!TranslatePath(path, host)) return false;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return FailFromErrnoFor(host);
  if (S_ISDIR(st.st_mode)) return true;  // see AttributesOf
  mode_t mode = st.st_mode & 07777;
  // Setting the attribute clears the write bits of all three classes, while clearing it gives back
  // only the owner's: 0664 becomes 0444, then 0644. Other attribute bits have no effect.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)
                                                : mode | S_IWUSR;
  if (::chmod(host.c_str(), mode) != 0) return FailFromErrno();
  return true;
}

bool CreateDirectory(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  if (::mkdir(host.c_str(), 0755) == 0) return true;
  // mkdir makes one level only, so ENOENT means that a folder above the new one is missing.
  if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  return FailFromErrno();
}

bool RemoveDirectory(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  if (::rmdir(host.c_str()) == 0) return true;
  if (errno == ENOTDIR) {
    struct stat st;
    // The name itself is a file (ENOTDIR for a file in the middle means a bad path).
    if (::lstat(host.c_str(), &st) == 0) return Fail(ERROR_DIRECTORY);
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  // POSIX allows either EEXIST or ENOTEMPTY for a folder with entries; this line takes the first.
  if (errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return FailFromErrnoFor(host);
}

bool DeleteFile(const std::string& path) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  struct stat st;
  // lstat, because unlink removes a link and not the file behind it.
  if (::lstat(host.c_str(), &st) != 0) return FailFromErrnoFor(host);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // unlink asks for write permission on the folder, not on the file, so the read-only rule has to
  // be applied here. A link's own mode says nothing about it.
  if (!S_ISLNK(st.st_mode) && posix::IsReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode) && posix::IsHeldWithoutDeleteSharing(host))
    return Fail(ERROR_SHARING_VIOLATION);
  if (::unlink(host.c_str()) != 0) return FailFromErrnoFor(host);
  return true;
}

bool MoveFile(const std::string& from, const std::string& to) { return Move(from, to, false); }

bool MoveFileEx(const std::string& from, const std::string& to, DWORD flags) {
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  // This comes before the check for an empty target, since an empty name here stands for a
  // deletion at restart.
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return posix::RecordPendingOperation(from, to, replace);
  if (to.empty()) return Fail(ERROR_INVALID_PARAMETER);  // deletions wait for a restart only
  return Move(from, to, replace);
}

bool ListFolder(const std::string& folder, std::vector<FindData>& entries) {
  std::string host;
  if (!TranslatePath(folder, host)) return false;
  DIR* dir = ::opendir(host.c_str());
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return FailFromErrno();
  }
  std::vector<FindData> found;
  while (dirent* entry = ::readdir(dir)) {
    FindData data;
    data.name = entry->d_name;
    std::string child = host + "/" + data.name;
    struct stat st;
    // A link is listed with its target's data and a broken link with its own. An entry that fails
    // both calls, for instance one deleted meanwhile, is left out.
    if (::stat(child.c_str(), &st) != 0 && ::lstat(child.c_str(), &st) != 0) continue;
    data.attributes = AttributesOf(st);
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    found.push_back(std::move(data));
  }
  ::closedir(dir);
  // NTFS lists names in letter-case-insensitive order; "." and ".." come first that way too.
  std::sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
    std::string x = ToLowerAscii(a.name), y = ToLowerAscii(b.name);
    // Names that differ only in letter case can exist side by side here; comparing them exactly
    // gives them a fixed order.
    return x != y ? x < y : a.name < b.name;
  });
  // The caller's list is replaced only on success; a folder that cannot be opened leaves it as it
  // was.
  entries = std::move(found);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  // O_NONBLOCK: a FIFO must not make us wait for a writer; only files are read.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FailFromErrnoFor(host);
  struct stat st;
  // Setting the flags to O_RDONLY clears O_NONBLOCK again, now that the descriptor is known to be
  // a regular file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
    ::close(fd);
    return Fail(ERROR_ACCESS_DENIED);
  }
  bool ok = ReadAll(fd, data);
  int err = errno;
  ::close(fd);
  if (!ok) {
    errno = err;
    return FailFromErrno();
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  std::string host;
  if (!TranslatePath(path, host)) return false;
  struct stat st;
  bool exists = ::stat(host.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || posix::IsReadOnlyMode(st.st_mode)))
    return Fail(ERROR_ACCESS_DENIED);
  // The rename puts a new file in place of the old one, so the old mode has to be carried over.
  mode_t mode = exists ? (st.st_mode & 07777) : posix::NewFileMode(BaseName(host, '/'));
  if (!exists) {
    // The umask can be read only by setting it, so it is put back at once. It is applied by hand
    // because fchmod ignores it: 0644 under a mask of 027 becomes 0640.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode &= ~mask;
  }

  // Through a temporary file beside the target: a failed write leaves the old file whole.
  std::string temp = FolderOf(host, '/') + "/." + BaseName(host, '/') + ".tmp-XXXXXX";
  // mkstemp writes the chosen name into temp, which the rename and the cleanup below rely on.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return FailFromErrnoFor(host);
  // The mode and the synced content are in place before the rename, so the target's name never
  // leads to a half-written file.
  bool ok = ::fchmod(fd, mode) == 0 && posix::WriteAll(fd, data, size) && ::fsync(fd) == 0;
  int err = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), host.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = err;
    return FailFromErrno();
  }
  return true;
}

}  // namespace platform
