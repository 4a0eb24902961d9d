/*
 * Supplies the initial Windows XP registry contents as one constant list; it only describes the
 * keys and values and writes none of them itself.
 */
#include "platform/common/xp_registry.h"

namespace platform::common {

// Each row repeats its full key path, so a key with several values appears once per value. Rows
// with a null name, REG_NONE and no strings stand for a key without naming a value in it, so
// readers must test name before using it.
const std::vector<XpRegistryValue>& XpRegistryDefaults() {
  // Created once, on the first call, and shared by all callers. The type decides how strings is
  // read, not its length: BootExecute is a REG_MULTI_SZ list that happens to hold a single string.
  static const std::vector<XpRegistryValue> kDefaults = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes", nullptr, REG_NONE, {}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
       "ProductName",
       REG_SZ,
       {"Microsoft Windows XP"}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
       "CurrentVersion",
       REG_SZ,
       {"5.1"}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
       "CurrentBuildNumber",
       REG_SZ,
       {"2600"}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
       "CSDVersion",
       REG_SZ,
       {"Service Pack 2"}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
       "ProgramFilesDir",
       REG_SZ,
       {"C:\\Program Files"}},
      {HKEY_LOCAL_MACHINE,
       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
       "CommonFilesDir",
       REG_SZ,
       {"C:\\Program Files\\Common Files"}},
      {HKEY_LOCAL_MACHINE,
       "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
       "BootExecute",
       REG_MULTI_SZ,
       {"autocheck autochk *"}},
      {HKEY_LOCAL_MACHINE,
       "SYSTEM\\CurrentControlSet\\Services\\Npfs\\Aliases",
       "lsass",
       REG_MULTI_SZ,
       {"netlogon", "lsarpc", "samr", "protected_storage"}},
      {HKEY_LOCAL_MACHINE,
       "SYSTEM\\CurrentControlSet\\Services\\Npfs\\Aliases",
       "ntsvcs",
       REG_MULTI_SZ,
       {"eventlog", "scerpc", "svcctl"}},
      {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion", nullptr, REG_NONE, {}},
  };
  return kDefaults;
}

}  // namespace platform::common
