#include "platform/common/os_choice.h"

#include <cctype>

#include <fmt/format.h>

namespace platform::common {

namespace {

struct KnownVersion {
  DWORD major, minor, build;
  const char* csd;
  const char* product;
};

// The builds and service packs of the last releases of each version.
constexpr KnownVersion kNtVersions[] = {
    {5, 0, 2195, "Service Pack 4", "Windows 2000"},
    {5, 1, 2600, "Service Pack 2", "Windows XP"},
    {5, 2, 3790, "Service Pack 2", "Windows Server 2003"},
    {6, 0, 6002, "Service Pack 2", "Windows Vista"},
    {6, 1, 7601, "Service Pack 1", "Windows 7"},
};

// One or two digits, no leading zero (one spelling per version).
bool ParseSmallNumber(const std::string& text, DWORD& value) {
  if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return false;
  value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + static_cast<DWORD>(c - '0');
  }
  return true;
}

}  // namespace

bool ParseOsSetting(const std::string& value, OsChoice& choice) {
  choice = OsChoice();
  if (value == "unavailable") {
    choice.productName = "unavailable";
    choice.platformName = "unavailable";
    return true;
  }
  choice.available = true;
  OsVersionInfo& info = choice.info;
  if (value == "win9x") {
    info = {4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, "A"};
    choice.productName = "Windows 98";
    choice.platformName = "Windows 95/98/Me";
    return true;
  }
  if (value == "win31") {
    info = {3, 10, 0, VER_PLATFORM_WIN32s, ""};
    choice.productName = "Win32s on Windows 3.1";
    choice.platformName = "Win32s";
    return true;
  }
  std::string::size_type dot = value.find('.');
  DWORD major = 0, minor = 0;
  if (dot == std::string::npos || !ParseSmallNumber(value.substr(0, dot), major) ||
      !ParseSmallNumber(value.substr(dot + 1), minor) || major < 3)
    return false;
  info = {major, minor, 0, VER_PLATFORM_WIN32_NT, ""};
  choice.productName = fmt::format("Windows NT {}.{}", major, minor);
  choice.platformName = "Windows NT";
  for (const KnownVersion& k : kNtVersions) {
    if (k.major == major && k.minor == minor) {
      info.buildNumber = k.build;
      info.csdVersion = k.csd;
      choice.productName = k.product;
    }
  }
  return true;
}

}  // namespace platform::common
