/*
 * Reads, caches and rewrites the key=value settings file of a machine image. Changes go through
 * UpdateSettings, which holds a lock file across read, change and write, while readers take no
 * file lock and rely on the file being replaced by a rename. MachineSetting is the reading path
 * for the image in use: it goes through a cache shared by all threads of the process, which is
 * checked against the file on each call.
 */
#include "platform/posix/descriptor_io.h"
#include "platform/posix/machine_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/printf.h>

#include "platform/machine.h"

namespace platform::posix {

namespace {

// A file of its own, because each write replaces settings.conf: a lock on that file would stay
// with the old inode and not stop the next writer.
constexpr const char* kLockFileName = "settings.lock";

std::string SettingsPath(const std::string& root) { return root + "/" + kSettingsFileName; }

// Holds the image's lock file for the life of the object.
class SettingsLock {
 public:
  explicit SettingsLock(const std::string& root) {
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and holding the
    // lock on.
    fd_ = ::open((root + "/" + kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Waits until the current holder lets go. flock belongs to the open file, so two threads that
    // each open it exclude one another too.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      // Makes held() false and keeps the destructor from closing the descriptor again.
      fd_ = -1;
    }
  }
  ~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The parsed settings file of each image this process has read, with the identity of the file
// it came from. Writers replace the file by a rename, so any change shows in the inode; size and
// times catch a hand edit in place.
struct CachedSettings {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  Settings settings;
};

// Every field must match. A line appended in place keeps device and inode but changes the size; an
// edit of equal length shows in the times.
bool SameFile(const CachedSettings& cached, const struct stat& st) {
  return cached.device == st.st_dev && cached.inode == st.st_ino && cached.size == st.st_size &&
         cached.modified.tv_sec == st.st_mtim.tv_sec &&
         cached.modified.tv_nsec == st.st_mtim.tv_nsec &&
         cached.changed.tv_sec == st.st_ctim.tv_sec && cached.changed.tv_nsec == st.st_ctim.tv_nsec;
}

// Guards g_cache, including the iterators and references into it.
std::mutex g_cacheLock;
std::map<std::string, CachedSettings> g_cache;  // by image root

void ParseSettings(std::istream& in, Settings& settings) {
  settings.clear();
  std::string line;
  while (std::getline(in, line)) {
    // Lets files with CRLF line ends be read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Spaces are kept as part
    // of key or value.
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;  // not ours; ignored rather than fatal
    // PutSetting replaces an earlier value, so the last line for a key wins: "user=A" followed by
    // "user=B" leaves one entry, B.
    PutSetting(settings, line.substr(0, eq), line.substr(eq + 1));
  }
}

}  // namespace

std::string FindSetting(const Settings& settings, const std::string& key,
                        const std::string& fallback) {
  for (const auto& kv : settings)
    if (kv.first == key) return kv.second;
  return fallback;
}

void PutSetting(Settings& settings, const std::string& key, const std::string& value) {
  for (auto& kv : settings)
    if (kv.first == key) {
      // Changed in place, so the key keeps its position in the file; new keys go to the end.
      kv.second = value;
      return;
    }
  settings.emplace_back(key, value);
}

// Removes every entry with the key. erase returns the next element, so the iterator advances by
// itself only when an entry is kept.
void EraseSetting(Settings& settings, const std::string& key) {
  for (auto it = settings.begin(); it != settings.end();)
    it = it->first == key ? settings.erase(it) : it + 1;
}

bool ReadSettingsFile(const std::string& root, Settings& settings, std::string& error) {
  std::string path = SettingsPath(root);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::sprintf("cannot read the machine settings %s: %s", path, std::strerror(errno));
    return false;
  }
  ParseSettings(in, settings);
  return true;
}

bool ReadSettingsCached(const std::string& root, Settings& settings, std::string& error) {
  std::string path = SettingsPath(root);
  struct stat st;
  // Held to the end, so the entry found below stays valid and threads do not load the same file
  // side by side.
  std::lock_guard<std::mutex> lock(g_cacheLock);
  auto it = g_cache.find(root);
  // stat has to succeed before SameFile may look at st. If it fails, the open below reports the
  // error and the entry is dropped.
  if (it != g_cache.end() && ::stat(path.c_str(), &st) == 0 && SameFile(it->second, st)) {
    settings = it->second.settings;
    return true;
  }
  // The identity comes from the descriptor that is read, so a rename in between is seen on the
  // next call rather than hidden behind the old identity.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    error = fmt::sprintf("cannot read the machine settings %s: %s", path, std::strerror(errno));
    if (fd >= 0) ::close(fd);
    if (it != g_cache.end()) g_cache.erase(it);
    return false;
  }
  std::string text;
  if (!ReadToEnd(fd, text)) {
    error = fmt::sprintf("cannot read the machine settings %s: %s", path, std::strerror(errno));
    ::close(fd);
    if (it != g_cache.end()) g_cache.erase(it);
    return false;
  }
  ::close(fd);
  std::istringstream in(text);
  // Reuses the entry or makes a new one; ParseSettings clears old settings first.
  CachedSettings& cached = g_cache[root];
  ParseSettings(in, cached.settings);
  cached.device = st.st_dev;
  cached.inode = st.st_ino;
  cached.size = st.st_size;
  cached.modified = st.st_mtim;
  cached.changed = st.st_ctim;
  settings = cached.settings;
  return true;
}

bool WriteSettingsFile(const std::string& root, const Settings& settings, std::string& error) {
  std::string path = SettingsPath(root);
  // ParseSettings skips this line for its '#'. Settings carry no comments, so any added by hand
  // are gone after the next write.
  std::string text = "# Settings of this machine image; change them with glaven-machine set.\n";
  // Nothing is escaped, so keys and values must not contain line breaks: each line is read back as
  // a setting of its own.
  for (const auto& kv : settings) text += kv.first + "=" + kv.second + "\n";

  // In the same folder as the target, so the rename stays within one file system.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = fmt::sprintf("cannot write the machine settings in %s: %s", root, std::strerror(errno));
    return false;
  }
  // mkstemp creates the file for its owner alone, hence the fchmod. fsync comes before the rename
  // so that the new name does not point at data that has not reached the disk.
  bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  int err = errno;
  // close stands first so that it runs even when an earlier step failed.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = fmt::sprintf("cannot write the machine settings %s: %s", path, std::strerror(err));
  }
  return ok;
}

bool UpdateSettings(const std::string& root,
                    const std::function<bool(Settings&, std::string&)>& change,
                    std::string& error) {
  SettingsLock lock(root);
  if (!lock.held()) {
    error = fmt::sprintf("cannot lock the machine settings in %s: %s", root, std::strerror(errno));
    return false;
  }
  Settings settings;
  // Reads the file itself rather than the cache, and under the lock, so change works on the latest
  // version.
  if (!ReadSettingsFile(root, settings, error)) return false;
  // change runs with the lock held, so it must not call UpdateSettings for the same image: that
  // call would wait for this one forever.
  if (!change(settings, error)) return false;
  return WriteSettingsFile(root, settings, error);
}

// Errors are dropped, so a caller cannot tell a missing key from an unreadable file; both give
// fallback.
std::string MachineSetting(const std::string& key, const std::string& fallback) {
  std::string error;
  if (!EnsureMachine(error)) return fallback;
  Settings settings;
  if (!ReadSettingsCached(MachineRoot(), settings, error)) return fallback;
  return FindSetting(settings, key, fallback);
}

}  // namespace platform::posix
