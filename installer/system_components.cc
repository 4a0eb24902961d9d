#include "installer/system_components.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/product_files.h"
#include "installer/process_values.h"
#include "installer/run_program.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"

using platform::DWORD;
using platform::LONG;

namespace {

constexpr DWORD kNameRoom = 260;  // characters, terminator included
constexpr DWORD kKeyAccess =
    platform::KEY_QUERY_VALUE | platform::KEY_SET_VALUE | platform::KEY_CREATE_SUB_KEY;

void AppendUnits(std::vector<uint8_t>& bytes, std::u16string_view text) {
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
}

// The twin of one multi-string: each string up to the empty one that ends the list, with the
// suffix; then the final NUL.
std::vector<uint8_t> SuffixedMultiString(const std::vector<uint8_t>& data) {
  static const std::u16string kSuffix = platform::Utf8ToUtf16(kAliasSuffix);
  static const std::u16string kNul(1, u'\0');
  std::vector<uint8_t> result;
  std::u16string current;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit != 0) {
      current += unit;
      continue;
    }
    if (current.empty()) break;
    AppendUnits(result, current);
    AppendUnits(result, kSuffix);
    AppendUnits(result, kNul);
    current.clear();
  }
  AppendUnits(result, kNul);
  return result;
}

// Makes the twin of value name; 0 or the code that stops the step.
DWORD TwinAliasValue(platform::HKEY key, const std::string& name) {
  DWORD type = 0, size = 0;
  if (LONG e = platform::RegQueryValueEx(key, name, &type, nullptr, &size))
    return static_cast<DWORD>(e);
  if (type != platform::REG_MULTI_SZ) return platform::ERROR_INVALID_DATA;
  if (size / 2 < 2) return platform::ERROR_INSUFFICIENT_BUFFER;
  std::vector<uint8_t> data(size);
  if (LONG e = platform::RegQueryValueEx(key, name, &type, data.data(), &size))
    return static_cast<DWORD>(e);
  data.resize(size);
  // Well formed: whole characters, the last two of them NUL.
  if (size < 4 || size % 2 != 0 || data[size - 1] != 0 || data[size - 2] != 0 ||
      data[size - 3] != 0 || data[size - 4] != 0)
    return platform::ERROR_INVALID_DATA;
  const std::vector<uint8_t> twin = SuffixedMultiString(data);
  return static_cast<DWORD>(platform::RegSetValueEx(key, name + kAliasSuffix,
                                                    platform::REG_MULTI_SZ, twin.data(),
                                                    static_cast<DWORD>(twin.size())));
}

}  // namespace

bool IsAliasTwinName(const std::string& name) {
  const size_t suffix = sizeof kAliasSuffix - 1;
  // Value names are compared without regard to letter case, as the registry does.
  return name.size() >= suffix &&
         platform::EqualsNoCase(std::string_view(name).substr(name.size() - suffix), kAliasSuffix);
}

DWORD CreateNpfsAliases() {
  platform::RegKey holder;
  if (LONG e = platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kNpfsAliasesKey, kKeyAccess,
                                      holder.Receive()))
    return static_cast<DWORD>(e);
  const platform::HKEY key = holder.Get();
  // The names are taken before any twin is written: a registry that lists values by name
  // (Wine) would otherwise visit the twins among the values still to come.
  std::vector<std::string> names;
  {
    const platform::RegReadSnapshot snapshot;  // the count and the names of one state
    DWORD count = 0;
    if (LONG e = platform::RegQueryInfoKey(key, nullptr, &count)) return static_cast<DWORD>(e);
    for (DWORD index = 0; index < count; ++index) {
      std::string name;
      DWORD nameChars = kNameRoom;
      const LONG e = platform::RegEnumValue(key, index, name, nameChars, nullptr, nullptr, nullptr);
      if (e == platform::ERROR_NO_MORE_ITEMS) break;
      if (e != platform::ERROR_SUCCESS) return static_cast<DWORD>(e);
      names.push_back(name);
    }
  }
  for (const std::string& name : names) {
    // A twin of an earlier installation (its name ends in the suffix) gets no twin of its own:
    // a second run leaves exactly the values the first left.
    if (IsAliasTwinName(name)) continue;
    if (DWORD result = TwinAliasValue(key, name)) return result;
  }
  return platform::ERROR_SUCCESS;
}

// A result left by an earlier installation must not pass for this run's: a filter installer
// that crashes before writing would otherwise count as a success.
static void ForgetEarlierFilterResult() {
  platform::RegKey key;
  if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kFilterResultKey, kKeyAccess,
                             key.Receive()) != platform::ERROR_SUCCESS)
    return;
  platform::RegDeleteValue(key.Get(), kFilterResultValue);
}

bool InstallNetworkFilter(const std::function<void()>& whileWaiting) {
  const std::string& temp = GetInstallTempFolder();
  bool succeeded = false;
  ForgetEarlierFilterResult();
  if (RunProgram(MakeCommandLine(temp + "\\" + kFilterInstallerName), true, whileWaiting)) {
    platform::RegKey key;
    LONG rc = platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, kFilterResultKey, kKeyAccess,
                                     key.Receive());
    if (rc == platform::ERROR_SUCCESS) {
      uint32_t result = 0;
      DWORD size = sizeof result;
      // The type is not examined; a value that does not fit four bytes is no success either.
      rc = platform::RegQueryValueEx(key.Get(), kFilterResultValue, nullptr, &result, &size);
      if (rc != platform::ERROR_SUCCESS) result = 0;
      succeeded = result == 1;
    }
    // A missing or other result is the filter installer's failure, not a missing file of ours;
    // a registry that cannot be read (a full disk) says so itself.
    if (!succeeded && (rc == platform::ERROR_SUCCESS || rc == platform::ERROR_FILE_NOT_FOUND ||
                       rc == platform::ERROR_MORE_DATA))
      platform::SetLastError(platform::ERROR_INSTALL_FAILURE);
  }
  // Keep the error that ended the step: the clean-up below fails routinely (temp is not empty).
  const DWORD error = platform::GetLastError();
  for (const char* file : kFilterFileNames) platform::DeleteFile(temp + "\\" + file);
  platform::RemoveDirectory(temp);
  platform::SetLastError(error);
  return succeeded;
}
