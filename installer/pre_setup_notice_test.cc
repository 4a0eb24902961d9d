#include "installer/pre_setup_notice.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// This test program carries no notice: the setup goes on without it, and a notice program left
// in the temporary folder by an earlier run is not started in its place.
TEST(PreSetupNotice, WithoutTheResourceNothingIsStarted) {
  testing_support::TempMachine machine;
  std::string temp;
  ASSERT_TRUE(platform::GetTempPath(temp));
  const fs::path stale = machine.Host(temp + "GlavenPreSetup.exe");
  const fs::path marker = fs::path(machine.dir()) / "started";
  fs::create_directories(stale.parent_path());
  testing_support::WriteTextFile(stale.string(), "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  fs::permissions(stale, fs::perms::owner_all);

  EXPECT_FALSE(RunPreSetupNotice());
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
