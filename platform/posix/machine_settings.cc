#include "platform/posix/machine_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/printf.h>

#include "platform/machine.h"

namespace platform::posix {

namespace {

constexpr const char* kLockFileName = "settings.lock";

std::string SettingsPath(const std::string& root) { return root + "/" + kSettingsFileName; }

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Holds the image's lock file for the life of the object.
class SettingsLock {
 public:
  explicit SettingsLock(const std::string& root) {
    fd_ = ::open((root + "/" + kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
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
      kv.second = value;
      return;
    }
  settings.emplace_back(key, value);
}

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
  settings.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string::size_type eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;  // not ours; ignored rather than fatal
    PutSetting(settings, line.substr(0, eq), line.substr(eq + 1));
  }
  return true;
}

bool WriteSettingsFile(const std::string& root, const Settings& settings, std::string& error) {
  std::string path = SettingsPath(root);
  std::string text = "# Settings of this machine image; change them with glaven-machine set.\n";
  for (const auto& kv : settings) text += kv.first + "=" + kv.second + "\n";

  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = fmt::sprintf("cannot write the machine settings in %s: %s", root, std::strerror(errno));
    return false;
  }
  bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  int err = errno;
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
  if (!ReadSettingsFile(root, settings, error)) return false;
  if (!change(settings, error)) return false;
  return WriteSettingsFile(root, settings, error);
}

std::string MachineSetting(const std::string& key, const std::string& fallback) {
  std::string error;
  if (!EnsureMachine(error)) return fallback;
  Settings settings;
  if (!ReadSettingsFile(MachineRoot(), settings, error)) return fallback;
  return FindSetting(settings, key, fallback);
}

}  // namespace platform::posix
