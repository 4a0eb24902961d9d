/*
 * Decides which machine image the process uses, makes sure it exists, and reads and changes the
 * settings kept in it. SelectMachine records a choice, CurrentRoot turns it into an absolute path
 * on first use, and EnsureMachine creates or checks the image there and remembers success. The
 * selection, the resolved path and the success flag are shared by the whole process and are reset
 * together. Queries fall back to defaults when settings are absent, while changes are validated
 * before the image is touched.
 */
#include "platform/machine.h"

#include <fmt/printf.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/machine_create.h"
#include "platform/common/os_choice.h"
#include "platform/posix/machine_settings.h"
#include "platform/posix/special_folder_defaults.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace platform {

namespace {

std::string g_selected;  // as SelectMachine was given it; empty: the default
std::string g_root;      // resolved absolute path; empty until first use
bool g_ensured = false;  // g_root is known to hold a usable image

// Normalizes by text alone, without resolving symbolic links: with /home as the working directory,
// "img/../box/" becomes "/home/box". An empty path stays empty, so that "no location known" is not
// mistaken for the working directory.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Unset and set-to-empty look the same to callers.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Resolved once and kept, so a later change of working directory or environment does not move the
// image. An empty result is not kept; it is worked out again at the next call.
const std::string& CurrentRoot() {
  if (g_root.empty()) g_root = Absolute(g_selected.empty() ? DefaultMachineRoot() : g_selected);
  return g_root;
}

// Accepts exactly these two lowercase words and leaves out alone otherwise.
bool YesNo(const std::string& value, std::string& out) {
  if (value == "yes" || value == "no") {
    out = value;
    return true;
  }
  return false;
}

// Settings that hold a Windows folder: "X:\..." without a trailing backslash (but "X:\").
bool NormalizeFolderValue(const std::string& value, std::string& out, std::string& error) {
  // Paths are UTF-8 in memory and UTF-16 on Windows: stray bytes name no folder at all.
  if (!IsValidUtf8(value)) {
    error = "the folder path is not UTF-8 text";
    return false;
  }
  // Slashes become backslashes and runs of them collapse: "c:/Games//Old/" turns into
  // "c:\Games\Old\", which loses its last backslash below. A network path such as "\\server\share"
  // shrinks to a single leading backslash and then fails the drive test.
  std::string path;
  for (char c : value) {
    char d = c == '/' ? '\\' : c;
    if (d == '\\' && !path.empty() && path.back() == '\\') continue;
    path += d;
  }
  bool drive = path.size() >= 3 &&
               ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
               path[1] == ':' && path[2] == '\\';
  if (!drive) {
    error =
        fmt::sprintf("\"%s\" is not a Windows folder path (X:\\...) nor none or default", value);
    return false;
  }
  for (size_t i = 0; i < path.size(); ++i) {
    // Unsigned, so that the bytes of non-ASCII UTF-8 characters are not negative and taken for
    // control characters. The colon is accepted at index 1 alone, after the drive letter.
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || std::string("<>\"|?*").find(static_cast<char>(c)) != std::string::npos ||
        (c == ':' && i != 1)) {
      error = fmt::sprintf("\"%s\" holds a character that Windows paths cannot hold", value);
      return false;
    }
  }
  // Length 3 is a bare drive root such as "C:\", which needs its backslash.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  // Measured in UTF-16 units, as Windows counts, not in bytes. MAX_PATH includes the terminator,
  // so the longest accepted path is one unit shorter.
  if (Utf16Length(path) >= MAX_PATH) {
    error = fmt::sprintf("\"%s\" is longer than Windows paths can be (%d characters)", value,
                         static_cast<int>(MAX_PATH) - 1);
    return false;
  }
  out = path;
  return true;
}

// If the image cannot be made ready the settings come back empty and the message is dropped, so
// callers see their fallback values.
posix::Settings CurrentSettings() {
  posix::Settings settings;
  std::string error;
  if (EnsureMachine(error)) posix::ReadSettingsFile(MachineRoot(), settings, error);
  return settings;
}

}  // namespace

// Tries GLAVEN_MACHINE, then XDG_DATA_HOME, then the home folder. The first may be relative, since
// Absolute resolves it later; a relative XDG_DATA_HOME is ignored. An empty result means no
// location could be found, which callers turn into an error.
std::string DefaultMachineRoot() {
  std::string explicitRoot = Env("GLAVEN_MACHINE");
  if (!explicitRoot.empty()) return explicitRoot;
  std::string data = Env("XDG_DATA_HOME");
  if (!data.empty() && data[0] == '/') return data + "/glaven/machine";
  std::string home = Env("HOME");
  if (home.empty()) {
    // Without HOME, the user database supplies the home folder of the real user id.
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
  }
  if (home.empty()) return "";
  return home + "/.local/share/glaven/machine";
}

// Follows the same fallbacks as DefaultMachineRoot but does not depend on the selected image.
// Empty when no home folder is known.
std::string HostCacheFolder() {
  std::string cache = Env("XDG_CACHE_HOME");
  if (!cache.empty() && cache[0] == '/') return cache + "/glaven";
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
  }
  return home.empty() ? std::string() : home + "/.cache/glaven";
}

// Touches nothing on disk; a bad path shows up at the next EnsureMachine. The flag has to be
// cleared along with the path, or the new root would pass as already checked.
void SelectMachine(const std::string& hostRoot) {
  g_selected = hostRoot;
  g_root.clear();
  g_ensured = false;
}

// Success is remembered until another machine is selected. A failure is not, so the next call
// tries again.
bool EnsureMachine(std::string& error) {
  const std::string& root = CurrentRoot();
  if (g_ensured) return true;
  if (root.empty()) {
    error = "cannot tell where the machine image belongs: set GLAVEN_MACHINE or HOME";
    return false;
  }
  if (!posix::EnsureImageAt(root, error)) return false;
  g_ensured = true;
  return true;
}

// Returns the path even when the image could not be made ready, and drops the message. Callers
// that must know call EnsureMachine first, as SetMachineSetting does.
const std::string& MachineRoot() {
  std::string error;
  EnsureMachine(error);
  return CurrentRoot();
}

// Works on the given root directly and leaves the current selection as it is. An empty hostRoot
// means the default place.
bool InitMachine(const std::string& hostRoot, const std::string& os, bool overwrite,
                 std::string& error) {
  std::string root = Absolute(hostRoot.empty() ? DefaultMachineRoot() : hostRoot);
  if (root.empty()) {
    error = "cannot tell where the machine image belongs: set GLAVEN_MACHINE or HOME";
    return false;
  }
  return posix::CreateImageAt(root, os.empty() ? "5.1" : os, overwrite, error);
}

// The name and value are checked in full before EnsureMachine, so a mistyped setting neither
// creates an image nor changes one.
bool SetMachineSetting(const std::string& name, const std::string& value, std::string& error) {
  std::string key, stored;
  bool erase = false;
  if (name == "os") {
    common::OsChoice choice;
    if (!common::ParseOsSetting(value, choice)) {
      error = fmt::sprintf("bad value \"%s\" for os (one of %s)", value, common::kOsValuesHelp);
      return false;
    }
    key = name;
    stored = value;
  } else if (name == "admin" || name == "shutdown-privilege") {
    if (!YesNo(value, stored)) {
      error = fmt::sprintf("bad value \"%s\" for %s (yes or no)", value, name);
      return false;
    }
    key = name;
  } else if (name.rfind("folder ", 0) == 0) {
    // 7 is the length of "folder " with its space; the rest is the folder's name.
    std::string folder = name.substr(7);
    int csidl = CsidlFromName(folder);
    if (csidl < 0) {
      error =
          fmt::sprintf("unknown special folder \"%s\" (glaven-machine info lists them)", folder);
      return false;
    }
    key = posix::FolderSettingKey(csidl);
    if (value == posix::kRemovedFolder) {
      stored = value;
    } else if (value == "default") {
      // Erasing the entry brings the computed default back, whereas the removed marker above is
      // stored as it stands, without the path check.
      erase = true;
    } else if (!NormalizeFolderValue(value, stored, error)) {
      return false;
    }
  } else {
    error = fmt::sprintf(
        "unknown setting \"%s\" (os, admin, shutdown-privilege, folder CSIDL_NAME)", name);
    return false;
  }
  if (!EnsureMachine(error)) return false;
  // The callback changes this one key and leaves the other entries as they are.
  return posix::UpdateSettings(
      MachineRoot(),
      [&](posix::Settings& settings, std::string&) {
        if (erase)
          posix::EraseSetting(settings, key);
        else
          posix::PutSetting(settings, key, stored);
        return true;
      },
      error);
}

// Gives label and value pairs for display. If the image cannot be made ready, the list is a single
// "error" row.
std::vector<std::pair<std::string, std::string>> DescribeMachine() {
  std::vector<std::pair<std::string, std::string>> lines;
  std::string error;
  if (!EnsureMachine(error)) {
    lines.emplace_back("error", error);
    return lines;
  }
  posix::Settings settings = CurrentSettings();
  auto get = [&](const char* key, const char* fallback) {
    return posix::FindSetting(settings, key, fallback);
  };
  std::string os = get("os", "");
  common::OsChoice choice;
  bool known = common::ParseOsSetting(os, choice);
  // Three outcomes: a setting that does not parse is "not understood", one that parses without
  // version details stays "unavailable", and otherwise the text is product name, major.minor.build
  // and any service pack text.
  std::string version = "unavailable";
  if (!known) {
    version = "not understood";
  } else if (choice.available) {
    const OsVersionInfo& v = choice.info;
    version = fmt::format("{} {}.{}.{}", choice.productName, v.majorVersion, v.minorVersion,
                          v.buildNumber);
    if (!v.csdVersion.empty()) version += " " + v.csdVersion;
  }
  std::string user = get("user", "Administrator");

  lines.emplace_back("image", MachineRoot());
  lines.emplace_back("os", os);
  lines.emplace_back("version", version);
  lines.emplace_back("platform", known ? choice.platformName : "not understood");
  lines.emplace_back("user", user);
  lines.emplace_back("administrator", get("admin", "no"));
  lines.emplace_back("shutdown privilege", get("shutdown-privilege", "no"));
  lines.emplace_back("boots", get("boots", "0"));
  lines.emplace_back("drive C", MachineRoot() + "/drive_c");
  lines.emplace_back("drive Z", "/");
  for (const auto& folder : posix::SpecialFolderTable()) {
    // An empty string stands for "not set" and is replaced by the default for the configured user.
    std::string value = posix::FindSetting(settings, posix::FolderSettingKey(folder.csidl), "");
    lines.emplace_back(folder.name,
                       value.empty() ? posix::DefaultSpecialFolder(folder.csidl, user) : value);
  }
  return lines;
}

// Fails when the os setting does not parse or has no version details; info is then left unchanged.
bool GetVersionEx(OsVersionInfo& info) {
  common::OsChoice choice;
  if (!common::ParseOsSetting(posix::MachineSetting("os", ""), choice) || !choice.available)
    return posix::Fail(ERROR_INVALID_FUNCTION);
  info = choice.info;
  return true;
}

std::string UserName() { return posix::MachineSetting("user", "Administrator"); }

// Anything but exactly "yes" counts as no, a missing setting included.
bool IsAdministratorToken() { return posix::MachineSetting("admin", "no") == "yes"; }

bool HoldsShutdownPrivilege() { return posix::MachineSetting("shutdown-privilege", "no") == "yes"; }

unsigned BootCount() {
  std::string boots = posix::MachineSetting("boots", "0");
  char* end = nullptr;
  unsigned long n = std::strtoul(boots.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, "12x" gives 0.
  return end && *end == '\0' ? static_cast<unsigned>(n) : 0;
}

// Tells an image that cannot be made ready (path not found) from a settings update that failed
// (write fault).
bool CountBoot() {
  std::string error;
  if (!EnsureMachine(error)) return posix::Fail(ERROR_PATH_NOT_FOUND);
  bool ok = posix::UpdateSettings(
      MachineRoot(),
      [](posix::Settings& settings, std::string&) {
        // The old count is read inside the callback, from the settings being updated: "4" becomes
        // "5", and a missing entry becomes "1".
        unsigned long n =
            std::strtoul(posix::FindSetting(settings, "boots", "0").c_str(), nullptr, 10);
        posix::PutSetting(settings, "boots", std::to_string(n + 1));
        return true;
      },
      error);
  return ok ? true : posix::Fail(ERROR_WRITE_FAULT);
}

}  // namespace platform
