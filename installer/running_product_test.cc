/*
 * Checks the start-up decision, the version text and the tidying-up after an update against a
 * temporary machine image instead of a real Windows. A served device plays the driver: it returns
 * prepared bytes and remembers the last request, so the tests can check both what was asked and
 * what was made of the answer. Own version texts are passed in directly, which keeps the outcomes
 * independent of the built program's version. Files are prepared and examined through host paths,
 * while the code under test sees Windows paths.
 */
#include "installer/running_product.h"

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/product_device_fixture.h"
#include "testing/registry_value.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

using testing_support::ServedProductDevice;

namespace {

constexpr char kNewer[] =
    "This computer is currently running an equal or newer version of the product than you're "
    "attempting to install!";

TEST(RunningProduct, AnswersAgainstOwnVersion) {
  struct Case {
    std::optional<std::string> answer;  // none: no device
    std::string own;
    bool update;
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, "1.05.1025", false, ""},
      {"Glaven 1.05.1017", "1.05.1025", true, ""},
      {"Glaven 1.05.1025", "1.05.1025", true, ""},
      {"Glaven 1.05.1030", "1.05.1025", false, kNewer},
      // Textual comparison: '1' < '9' at the first difference.
      {"Glaven 1.05.999", "1.05.1025", false, kNewer},
      // One text a beginning of the other.
      {"Glaven 1.05", "1.05.1025", true, ""},
      {"Glaven 1.05.10250", "1.05.1025", true, ""},
      {"Other 1.0", "1.05.1025", false,
       "This computer is currently running Other 1.0. It is incomputable with Glaven!"},
      // The name is compared case-sensitively.
      {"glaven 1.05.1017", "1.05.1025", false,
       "This computer is currently running glaven 1.05.1017. It is incomputable with Glaven!"},
      // No version part, or no own version: a fresh installation.
      {"Glaven", "1.05.1025", false, ""},
      {"Glaven ", "1.05.1025", false, ""},
      {"Glaven 1.05.1017", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(no device)") + " / own " + c.own);
    // A new machine for each row keeps a device of an earlier row from answering. The device is
    // declared after it and is therefore destroyed first, while the machine still exists.
    testing_support::TempMachine machine;
    std::optional<ServedProductDevice> device;
    if (c.answer) device.emplace(machine.root(), ServedProductDevice::Utf16Answer(*c.answer));
    const RunningProductCheck result = QueryRunningProduct(c.own);
    EXPECT_EQ(result.bUpdateMode, c.update);
    EXPECT_EQ(result.strMessage, c.message);
    // The row without a device has no recorded request to look at.
    if (device) {
      EXPECT_EQ(device->LastCode(), 0x0022214Bu);
      EXPECT_EQ(device->LastInput(), std::vector<uint8_t>(4, 0));
      EXPECT_EQ(device->LastOutputSize(), 514u);
    }
  }
}

TEST(RunningProduct, AnswerWithoutTerminatorEndsWithTheBuffer) {
  testing_support::TempMachine machine;
  // 257 characters fill all 514 bytes; nothing past them may be read.
  std::vector<uint8_t> bytes;
  // Each character takes two bytes, 257 * 2 = 514, so there is no room for a terminator.
  for (int i = 0; i < 257; ++i) bytes.insert(bytes.end(), {'A', 0});
  ServedProductDevice device(machine.root(), bytes);
  const RunningProductCheck result = QueryRunningProduct("1.05.1025");
  EXPECT_FALSE(result.bUpdateMode);
  // The text lacks the product's name, so the refusal repeats the whole answer and shows its exact
  // length.
  EXPECT_EQ(result.strMessage, "This computer is currently running " + std::string(257, 'A') +
                                   ". It is incomputable with Glaven!");
}

TEST(RunningProduct, VersionTextOfProgramFile) {
  testing_support::TempMachine machine;
  std::string text;
  ASSERT_TRUE(GetProductVersionText(testing_support::ProgramPath("GlavenSetup"), text));
  EXPECT_EQ(text, "1.05.1025");

  const std::string plain = machine.dir() + "/plain.txt";
  testing_support::WriteTextFile(plain, "no version here");
  EXPECT_FALSE(GetProductVersionText(plain, text));
  EXPECT_FALSE(GetProductVersionText(machine.dir() + "/missing.exe", text));
}

class FinishUpdateTest : public ::testing::Test {
 protected:
  const std::string kOldMenu =
      "C:\\Documents and Settings\\All Users\\Start Menu\\Programs\\Vorantis\\Q7";

  // Gives nothing when the value is absent, has another type or is not four bytes long, so a flag
  // reset to 0 can be told from one that was never written.
  std::optional<uint32_t> StartedFlag() {
    const testing_support::StoredValue value = testing_support::ReadRegistryValue(
        platform::HKEY_LOCAL_MACHINE, "software\\vorantis\\glaven", "GlavenAlreadyStarted");
    if (!value.found() || value.type != platform::REG_DWORD || value.data.size() != 4)
      return std::nullopt;
    // The registry keeps a REG_DWORD with its lowest byte first. The top byte is widened before
    // the shift, because as an int a byte from 0x80 up would reach the sign bit.
    return static_cast<uint32_t>(value.data[0] | value.data[1] << 8 | value.data[2] << 16 |
                                 static_cast<uint32_t>(value.data[3]) << 24);
  }

  testing_support::TempMachine machine;
};

TEST_F(FinishUpdateTest, RemovesOldStartMenuFolder) {
  const fs::path menu = machine.Host(kOldMenu);
  fs::create_directories(menu / "Tools");
  testing_support::WriteTextFile((menu / "Glaven.lnk").string(), "link");
  testing_support::WriteTextFile((menu / "Tools" / "Cleanup.lnk").string(), "link");
  // Without the owner's write permission the link counts as read-only, so the folder goes only if
  // that attribute is cleared first.
  fs::permissions(menu / "Glaven.lnk", fs::perms::owner_write, fs::perm_options::remove);

  FinishUpdate("1.05.1025");
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(fs::exists(menu.parent_path()));  // "Vorantis" may hold other things
}

TEST_F(FinishUpdateTest, StartedFlagResetOnlyFrom1017To1018) {
  struct Case {
    std::optional<std::string> answer;
    std::string own;
    bool reset;
  };
  const Case cases[] = {
      {"Glaven 1.05.1017", "1.05.1018", true},
      {"Glaven 1.05.1017", "1.05.1025", false},
      {"Glaven 1.05.1016", "1.05.1018", false},
      {std::nullopt, "1.05.1018", false},
      {"Glaven 1.05.1017", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(no device)") + " / own " + c.own);
    // The machine is shared by the rows, so a 0 left by the first one would otherwise show up in
    // the later ones.
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, "software\\vorantis\\glaven");
    {
      std::optional<ServedProductDevice> device;
      if (c.answer) device.emplace(machine.root(), ServedProductDevice::Utf16Answer(*c.answer));
      // No start-menu folder of older versions exists: nothing to delete, no error.
      FinishUpdate(c.own);
    }
    // Rows without a reset expect no value at all, which also proves that the key is not written
    // needlessly.
    EXPECT_EQ(StartedFlag(), c.reset ? std::optional<uint32_t>(0) : std::nullopt);
  }
}

TEST(DeleteFolderContents, DeletesReadOnlyEntriesAndKeepsTheFolder) {
  testing_support::TempMachine machine;
  const std::string folder = "C:\\Work";
  const fs::path host = machine.Host(folder);
  fs::create_directories(host / "sub" / "deeper");
  testing_support::WriteTextFile((host / "top.txt").string(), "1");
  testing_support::WriteTextFile((host / "sub" / "inner.txt").string(), "2");
  testing_support::WriteTextFile((host / "sub" / "deeper" / "last.txt").string(), "3");
  // This has to follow the writing of the files, since a folder without write permission takes no
  // new entries.
  for (const fs::path& p : {host / "top.txt", host / "sub" / "inner.txt", host / "sub"})
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);

  EXPECT_TRUE(DeleteFolderContents(folder));
  EXPECT_TRUE(fs::exists(host));
  EXPECT_TRUE(fs::is_empty(host));

  // A folder that cannot be listed is the one case that returns false.
  EXPECT_FALSE(DeleteFolderContents("C:\\Missing"));
}

}  // namespace
