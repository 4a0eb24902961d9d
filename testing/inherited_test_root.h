#pragma once
// For the Windows stand-in product programs: the test root of the test that started them (its
// fixture names it in GLAVEN_TEST_ROOT, "SCRATCH|KEY"), so that what they write lands where the
// test looks. Test programs only: nothing shipped reads this variable.
#include <cstdlib>
#include <string>

#include "platform/registry.h"
#include "platform/win32/test_root.h"

namespace testing_support {

inline void AdoptInheritedTestRoot() {
  static platform::win32::TestRoot root;
  const char* named = std::getenv("GLAVEN_TEST_ROOT");
  if (!named) return;
  const std::string value = named;
  const size_t bar = value.find('|');
  if (bar == std::string::npos) return;
  root.scratch = value.substr(0, bar);
  root.drive = root.scratch + "\\drive_c";
  const char* const names[] = {"HKCR", "HKCU", "HKLM", "HKU"};
  for (int i = 0; i < 4; ++i) {
    platform::HKEY key = 0;
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, value.substr(bar + 1) + "\\" + names[i],
                               platform::KEY_ALL_ACCESS, key) != platform::ERROR_SUCCESS)
      return;
    root.roots[i] = reinterpret_cast<void*>(key);
  }
  platform::win32::SetTestRoot(&root);
}

}  // namespace testing_support
