// Loading a shared object from bytes the program holds: the module's entry runs, and bytes that
// are no module, or none at all, give a failure that says what is wrong.
#include "platform/carried_module.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/shell_quote.h"
#include "testing/temp_folder.h"
#include "testing/temp_machine.h"

namespace {

using testing::HasSubstr;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CarriedModule, LoadsFromBytesAndRunsItsEntry) {
  const std::vector<uint8_t> bytes = ReadBytes(GLAVEN_FIXTURE_DIR "/com_server.dll");
  ASSERT_FALSE(bytes.empty());
  const std::string folder = testing_support::MakeTempFolder();
  const std::string mark = folder + "/ran";
  setenv("GLAVEN_COMDLL_MARK", mark.c_str(), 1);

  std::string failure;
  void* module = platform::LoadCarriedModule("test-module", bytes.data(), bytes.size(), failure);
  ASSERT_NE(module, nullptr) << failure;
  auto entry = reinterpret_cast<int32_t (*)()>(
      platform::FindCarriedModuleEntry(module, "DllRegisterServer", failure));
  ASSERT_NE(entry, nullptr) << failure;
  EXPECT_EQ(entry(), 0);
  EXPECT_TRUE(std::filesystem::exists(mark));
  unsetenv("GLAVEN_COMDLL_MARK");
  testing_support::RemoveTempFolder(folder);

  EXPECT_EQ(platform::FindCarriedModuleEntry(module, "NoSuchEntry", failure), nullptr);
  EXPECT_THAT(failure, HasSubstr("NoSuchEntry"));
}

TEST(CarriedModule, BytesThatAreNoModuleSaySo) {
  std::vector<uint8_t> cut = ReadBytes(GLAVEN_FIXTURE_DIR "/com_server.dll");
  ASSERT_GT(cut.size(), 256u);
  cut.resize(256);  // the headers only: its segments lie past the end
  const std::string text(256, 'x');  // longer than an ELF header
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"text", {text.begin(), text.end()}, "invalid ELF header"},
      {"cut off", cut, "/proc/self/fd/"},
      {"none", {}, "carries no test-module"},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_EQ(platform::LoadCarriedModule("test-module", c.bytes.data(), c.bytes.size(), failure),
              nullptr)
        << c.what;
    EXPECT_THAT(failure, HasSubstr(c.says)) << c.what;
  }
}

// Where /proc/self/fd cannot be seen the memory file cannot be opened by name: the module goes
// through a temporary file, which is gone once it is loaded. Run as a child in a mount namespace
// of its own, with its own fd folder covered (the shell execs it, so the folder stays its own),
// which takes the rights to make one.
TEST(CarriedModule, WithoutProcFdItLoadsThroughATemporaryFileItRemoves) {
  if (std::getenv("GLAVEN_CARRIED_MODULE_CHILD") != nullptr) GTEST_SKIP() << "in the child";
  using testing_support::Quote;
  std::string out;
  if (testing_support::RunCommand("unshare -m true 2>&1", &out) != 0)
    GTEST_SKIP() << "no mount namespace here: " << out;
  const std::string tmp = testing_support::MakeTempFolder();
  const std::string child =
      "env GLAVEN_CARRIED_MODULE_CHILD=1 TMPDIR=" + Quote(tmp) + " " +
      Quote(GLAVEN_BIN_DIR "/platform_posix_carried_module_test") +
      " --gtest_filter=CarriedModule.LoadsFromBytesAndRunsItsEntry";
  EXPECT_EQ(testing_support::RunCommand(
                "unshare -m sh -c " +
                    Quote("mount -t tmpfs none /proc/$$/fd && test ! -e /proc/$$/fd/0 && exec " +
                          child) +
                    " 2>&1",
                &out),
            0)
      << out;
  EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the temporary file was left";
  testing_support::RemoveTempFolder(tmp);
}

}  // namespace
