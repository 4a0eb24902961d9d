// The special folders and the administrator check, both as the machine image sets them.
#include "core/special_folder_path.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/user_admin.h"
#include "platform/machine.h"
#include "platform/special_folders.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::TempMachine;

TEST(SystemHelpers, SpecialFoldersAndAdministratorFollowTheImage) {
  TempMachine machine;
  EXPECT_EQ(GetSpecialFolderPath(platform::CSIDL_PROGRAM_FILES), "C:\\Program Files");
  // The image has no folder under this number, so the lookup fails and gives the empty path.
  EXPECT_EQ(GetSpecialFolderPath(99), "");
  EXPECT_TRUE(IsUserAdmin());

  std::string error;
  ASSERT_TRUE(platform::SetMachineSetting("folder CSIDL_APPDATA", "none", error));
  // IsUserAdmin has already answered true above, so the false below shows that the first answer is
  // not kept.
  ASSERT_TRUE(platform::SetMachineSetting("admin", "no", error));
  EXPECT_EQ(GetSpecialFolderPath(platform::CSIDL_APPDATA), "");
  // "none" must mean that there is no folder; taken as a folder name, it could turn up on drive C.
  EXPECT_FALSE(fs::exists(machine.Host("C:\\none")));
  EXPECT_FALSE(IsUserAdmin());
}
