// A silent installation on a small file system, swept through the free space it finds: whatever
// the point at which the disk fills up, the log's cause is the full disk (or a failure that the
// full disk caused, told as such), never a registry or a missing-file text, and the registry is
// sound afterwards. The file system is a tmpfs, so the test needs root; without it, it is skipped.
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/shell_quote.h"
#include "testing/temp_machine.h"
#include "testing/test_installers.h"

namespace fs = std::filesystem;
using testing_support::BuildTestInstaller;
using testing_support::CopyExampleConfig;
using testing_support::MakeTestKeys;
using testing_support::Quote;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::WriteTextFile;

namespace {

const std::string kDiskFull = "There is not enough space on the disk.";
const std::string kLog = "/machine/drive_c/WINDOWS/Temp/ZentorInstallLog.txt";
const std::string kFailed = "Glaven SETUP FAILED";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  return lines;
}

// Texts that would blame the registry or a missing file for what a full disk did.
bool IsMisleadingCause(const std::string& row) {
  return row.find("registry") != std::string::npos ||
         row.find("cannot find the file") != std::string::npos ||
         row.find("cannot find the path") != std::string::npos;
}

class DiskFullTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string out;
    RunCommand("id -u", &out);
    if (out != "0\n") GTEST_SKIP() << "needs root to mount a small tmpfs for the machine image";
    fs::create_directories(mount_);
    if (RunCommand("mount -t tmpfs -o size=20m,mode=0700 tmpfs " + Quote(mount_), &out) != 0)
      GTEST_SKIP() << "cannot mount a tmpfs here: " << out;
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) RunCommand("umount " + Quote(mount_));
  }

  // GLAVEN_MACHINE for commands on the image in the small file system.
  std::string OnImage(const std::string& command) const {
    return "GLAVEN_MACHINE=" + Quote(mount_ + "/machine") + " " + command;
  }

  // A fresh image with about freeKiB left free beside it.
  void FreshImageWithFreeSpace(int freeKiB) {
    ASSERT_EQ(RunCommand("rm -rf " + Quote(mount_) + "/*"), 0);
    ASSERT_EQ(RunCommand(OnImage("glaven-machine init >/dev/null")), 0);
    std::string out;
    ASSERT_EQ(RunCommand("df -k --output=avail " + Quote(mount_) + " | tail -1", &out), 0);
    const long fill = std::stol(out) - freeKiB;
    if (fill > 0) {
      ASSERT_EQ(RunCommand("fallocate -l " + std::to_string(fill) + "KiB " + Quote(mount_ + "/filler")), 0);
    }
  }

  testing_support::TempMachine machine_;
  std::string mount_ = machine_.dir() + "/small";
  bool mounted_ = false;
};

TEST_F(DiskFullTest, EveryPointOfAFullDiskIsToldAsAFullDiskAndTheRegistryStaysSound) {
  // The example product with a larger file among the first files written.
  const std::string config = machine_.dir() + "/config";
  CopyExampleConfig(config);
  WriteTextFile(config + "/files/GdiPlus.dll", std::string(300 * 1024, 'g'));
  std::string out;
  ASSERT_EQ(MakeTestKeys(config), 0);
  ASSERT_EQ(BuildTestInstaller(config, machine_.dir() + "/setup", &out), 0) << out;
  const std::string installer = Quote(machine_.dir() + "/setup.exe");

  // Coarse steps over the whole installation, fine ones where the registry is written.
  std::vector<int> sweep;
  for (int kib = 0; kib <= 720; kib += 24) sweep.push_back(kib);
  for (int kib = 380; kib <= 500; kib += 6) sweep.push_back(kib);

  std::map<std::string, int> causes;
  int succeeded = 0;
  for (int freeKiB : sweep) {
    SCOPED_TRACE("free KiB: " + std::to_string(freeKiB));
    FreshImageWithFreeSpace(freeKiB);
    if (HasFatalFailure()) return;
    const int rc = RunCommand(OnImage(installer + " -silent"), &out);
    if (rc == 0) {
      ++succeeded;
    } else if (rc == 2) {
      // Refused at start-up: not even the single-instance lock could be made.
      EXPECT_NE(out.find(kDiskFull), std::string::npos) << out;
      ++causes["refused at start-up: " + kDiskFull];
    } else {
      EXPECT_EQ(rc, 4) << out;
      // Standard error tells the cause too, even when the log could not take it.
      EXPECT_TRUE(out.find("GlavenSetup: " + kDiskFull + "\n") != std::string::npos ||
                  out.find("GlavenSetup: Fatal error during installation.\n") != std::string::npos)
          << out;
      EXPECT_NE(out.find("GlavenSetup: setup log: C:\\WINDOWS\\Temp\\ZentorInstallLog.txt"),
                std::string::npos) << out;
      const std::string text = ReadTextFile(mount_ + kLog);
      // No row is cut off: each is written whole or not at all.
      EXPECT_TRUE(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0) << text;
      const std::vector<std::string> log = Lines(text);
      size_t failed = 0;
      while (failed < log.size() && log[failed] != kFailed) ++failed;
      if (failed == log.size()) {
        // The rows the log lost are counted on standard error, with the reason.
        EXPECT_NE(out.find("GlavenSetup: the setup log C:\\WINDOWS\\Temp\\ZentorInstallLog.txt"),
                  std::string::npos) << out;
        EXPECT_NE(out.find(" lost "), std::string::npos) << out;
        ++causes["(the log itself could not be written)"];
      } else {
        // A row saying where may follow the cause.
        while (failed > 0 && log[failed - 1].rfind("Path \"", 0) == 0) --failed;
        ASSERT_GE(failed, 2u);
        const std::string& what = log[failed - 2];
        const std::string& why = log[failed - 1];
        EXPECT_FALSE(IsMisleadingCause(what)) << what;
        EXPECT_FALSE(IsMisleadingCause(why)) << why;
        EXPECT_TRUE(why == kDiskFull || why == "Fatal error during installation.") << why;
        ++causes[why];
      }
    }
    // While the disk is still full, the registry says so or answers.
    const int query = RunCommand(OnImage("glaven-machine reg query 'HKLM\\SOFTWARE\\Microsoft'"), &out);
    if (query != 0) {
      EXPECT_NE(out.find(kDiskFull), std::string::npos) << out;
    }
    EXPECT_FALSE(IsMisleadingCause(out)) << out;

    fs::remove(mount_ + "/filler");
    ASSERT_EQ(RunCommand("sqlite3 " + Quote(mount_ + "/machine/registry.db") +
                             " 'PRAGMA integrity_check'", &out), 0) << out;
    EXPECT_EQ(out, "ok\n");
    EXPECT_EQ(RunCommand(OnImage("glaven-machine reg query 'HKLM\\SOFTWARE\\Microsoft' >/dev/null")), 0);
  }
  for (const auto& [cause, runs] : causes) std::cout << runs << " runs ended with: " << cause << "\n";
  EXPECT_GT(causes[kDiskFull], static_cast<int>(sweep.size()) / 2);
  EXPECT_GT(succeeded, 0) << "the sweep must reach the point where the installation fits";
}

}  // namespace
