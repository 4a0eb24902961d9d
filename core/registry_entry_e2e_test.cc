// Registry lines of a setup script executed on a fresh image, read back with glaven-machine.
#include <gtest/gtest.h>

#include "core/setup_script.h"
#include "testing/temp_machine.h"

namespace {

using testing_support::TempMachine;

// The NonPagedPoolSize line is limited to one system and has no alternative, while the Group line
// has one. In DeviceAccess the segment "0x" has no digits after its prefix and counts as 0, so the
// four bytes are 00 00 01 FF.
const char kScript[] =
    "REGISTRY_SECTION\r\n"
    "CREATEKEY | HKLM | SYSTEM\\VEConfig\\Levels\\0 | SetKeyAttributes |\r\n"
    "SETVALUE | HKLM | SYSTEM\\X | DWORD | Type | 272 |\r\n"
    "SETVALUE | HKLM | SYSTEM\\X | DWORD | NonPagedPoolSize | 4294967295 | OS_TYPE_W2K |\r\n"
    "SETVALUE | HKLM | SYSTEM\\X | BINARY | DeviceAccess | 0,0x,1,ff, |\r\n"
    "SETVALUE | HKLM | SYSTEM\\X | STRING | ImagePath | $(CSIDL_SYSTEM)\\x.exe |\r\n"
    "SETVALUE | HKLM | SYSTEM\\X | STRING | Group | FSFilter Infrastructure | OS_TYPE_WINXP | filter |\r\n";

// Covers the whole path from script file to registry. On 5.1 the NonPagedPoolSize line is dropped
// and Group keeps its first text; on 5.0 the value appears and Group takes the alternative.
TEST(RegistryEntryE2eTest, ScriptValuesReadBackAsWindowsWouldShowThem) {
  const struct {
    const char* os;
    std::string query;
  } cases[] = {
      {"5.1",
       "\nHKEY_LOCAL_MACHINE\\SYSTEM\\X\n"
       "    Type    REG_DWORD    0x110\n"
       "    DeviceAccess    REG_BINARY    000001FF\n"
       "    ImagePath    REG_SZ    C:\\WINDOWS\\system32\\x.exe\n"
       "    Group    REG_SZ    FSFilter Infrastructure\n\n"},
      {"5.0",
       "\nHKEY_LOCAL_MACHINE\\SYSTEM\\X\n"
       "    Type    REG_DWORD    0x110\n"
       "    NonPagedPoolSize    REG_DWORD    0xffffffff\n"
       "    DeviceAccess    REG_BINARY    000001FF\n"
       "    ImagePath    REG_SZ    C:\\WINDOWS\\system32\\x.exe\n"
       "    Group    REG_SZ    filter\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    // The machine must exist before the script is loaded, because parsing already chooses by OS
    // version. A new one per case keeps values of the previous run out of the query.
    TempMachine machine(c.os);
    std::string path = machine.dir() + "/setup.txt";
    testing_support::WriteTextFile(path, kScript);
    CSetupScript script;
    script.Load(path);
    std::vector<ScriptEntry*> entries;
    script.GetEntries(ENTRY_REGISTRY, entries);
    for (ScriptEntry* entry : entries) entry->Execute();

    std::string output;
    EXPECT_EQ(testing_support::RunCommand("glaven-machine reg query 'HKLM\\SYSTEM\\X'", &output), 0);
    // The whole output is compared, so an extra value or a changed order fails as well.
    EXPECT_EQ(output, c.query);
    // The script sets no value under this key, so the exit status alone is checked.
    EXPECT_EQ(testing_support::RunCommand("glaven-machine reg query 'HKLM\\SYSTEM\\VEConfig\\Levels\\0'"), 0);
  }
}

}  // namespace
