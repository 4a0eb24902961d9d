/*
 * Checks the special folder lookups against temporary machine images: the default paths, the
 * answers for unknown numbers and names, and overrides set through SetMachineSetting. The lookups
 * take no machine argument and work on the currently selected image, so a TempMachine must exist
 * before the first one. That selection is shared state, which is why the override test selects its
 * first image again after using a second.
 */
#include "platform/special_folders.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/machine.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::TempMachine;

namespace {

// For folders that must exist: a failed lookup is reported with its number and gives an empty
// path.
std::string Folder(int csidl) {
  std::string path;
  EXPECT_TRUE(SHGetSpecialFolderPath(csidl, path)) << csidl;
  return path;
}

}  // namespace

TEST(SpecialFolders, WindowsXpDefaults) {
  TempMachine machine;
  const std::string user = "C:\\Documents and Settings\\Administrator\\";
  const std::string all = "C:\\Documents and Settings\\All Users\\";
  struct Case {
    int csidl;
    std::string path;
  } cases[] = {
      {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
      {CSIDL_PROGRAM_FILES_COMMON, "C:\\Program Files\\Common Files"},
      {CSIDL_WINDOWS, "C:\\WINDOWS"},
      {CSIDL_SYSTEM, "C:\\WINDOWS\\system32"},
      {CSIDL_APPDATA, user + "Application Data"},
      {CSIDL_LOCAL_APPDATA, user + "Local Settings\\Application Data"},
      {CSIDL_INTERNET_CACHE, user + "Local Settings\\Temporary Internet Files"},
      {CSIDL_DESKTOP, user + "Desktop"},
      {CSIDL_STARTMENU, user + "Start Menu"},
      {CSIDL_PROGRAMS, user + "Start Menu\\Programs"},
      {CSIDL_COMMON_PROGRAMS, all + "Start Menu\\Programs"},
      {CSIDL_COMMON_APPDATA, all + "Application Data"},
      {CSIDL_COMMON_ADMINTOOLS, all + "Start Menu\\Programs\\Administrative Tools"},
      {CSIDL_RESOURCES, "C:\\WINDOWS\\Resources"},
      {CSIDL_RESOURCES_LOCALIZED, "C:\\WINDOWS\\Resources\\0409"},
  };
  for (const Case& k : cases) EXPECT_EQ(Folder(k.csidl), k.path) << CsidlName(k.csidl);

  // Every folder the image knows has a name that maps back, and a fresh image holds it.
  int previous = -1;
  for (int csidl : KnownCsidls()) {
    // Strictly greater, so this catches a duplicate number as well as a row out of order.
    EXPECT_GT(csidl, previous);
    previous = csidl;
    EXPECT_EQ(CsidlFromName(CsidlName(csidl)), csidl);
    std::string path = Folder(csidl);
    // Callers append a backslash and a name, so a default must not end in one. Also, back() needs
    // a path that is not empty.
    EXPECT_NE(path.back(), '\\') << path;
    EXPECT_TRUE(fs::is_directory(machine.Host(path))) << path;
  }
}

TEST(SpecialFolders, UnknownNumbersAndNames) {
  TempMachine machine;
  // The marker proves that both failed calls leave the output alone.
  std::string path = "untouched";
  EXPECT_FALSE(SHGetSpecialFolderPath(99, path));
  EXPECT_FALSE(SHGetSpecialFolderPath(-1, path));
  EXPECT_EQ(path, "untouched");
  EXPECT_EQ(CsidlFromName("CSIDL_PROGRAM_FILES"), CSIDL_PROGRAM_FILES);
  EXPECT_EQ(CsidlFromName("csidl_program_files"), -1);  // names are exact
  // A real Windows name, but one without a row in the table, so it is as unknown as a misspelt
  // one.
  EXPECT_EQ(CsidlFromName("CSIDL_FONTS"), -1);
  EXPECT_EQ(CsidlName(99), "");
}

TEST(SpecialFolders, OverriddenRemovedAndRestoredPerImage) {
  TempMachine machine;
  std::string error;
  ASSERT_TRUE(SetMachineSetting("folder CSIDL_PROGRAM_FILES", "d:/Apps//Tools\\", error)) << error;
  // The stored path is normalised: slashes become backslashes, the doubled one is merged and the
  // last one dropped, while the drive letter keeps its case.
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), "d:\\Apps\\Tools");
  ASSERT_TRUE(SetMachineSetting("folder CSIDL_SYSTEM", "none", error)) << error;
  std::string path;
  EXPECT_FALSE(SHGetSpecialFolderPath(CSIDL_SYSTEM, path));
  EXPECT_EQ(Folder(CSIDL_WINDOWS), "C:\\WINDOWS");  // the others stay

  {
    // Creating a second image makes it the current one, so the removed system folder is back at
    // its default.
    TempMachine other;  // settings belong to one image
    EXPECT_EQ(Folder(CSIDL_SYSTEM), "C:\\WINDOWS\\system32");
  }
  // The inner image is gone by now, so the first must be selected again before its settings can be
  // changed.
  SelectMachine(machine.root());
  // The word default takes the override away; it is not stored as a path.
  ASSERT_TRUE(SetMachineSetting("folder CSIDL_SYSTEM", "default", error)) << error;
  EXPECT_EQ(Folder(CSIDL_SYSTEM), "C:\\WINDOWS\\system32");
  ASSERT_TRUE(SetMachineSetting("folder CSIDL_PROGRAM_FILES", "C:\\", error)) << error;
  // A drive root keeps its backslash, unlike the Tools folder above, since C: alone would not name
  // the root.
  EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), "C:\\");
}
