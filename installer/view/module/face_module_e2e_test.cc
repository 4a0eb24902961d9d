// GlavenSetup loads the window module it carries only when a run needs it, with every symbol the
// module uses found in the program; a damaged module is reported as such, not as a crash.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/setup_face.h"
#include "platform/resources.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing_support::Quote;
using testing_support::RunCommand;

// A copy of GlavenSetup whose carried module starts with other bytes.
std::string CopyWithDamagedModule(const std::string& dir) {
  const std::string program = testing_support::ProgramPath("GlavenSetup");
  std::vector<uint8_t> module;
  EXPECT_TRUE(platform::LoadFileResource(program, kFaceResourceType, kFaceResourceNumber, module));
  std::ifstream in(program, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto at = std::search(bytes.begin(), bytes.end(), module.begin(), module.begin() + 4096);
  EXPECT_NE(at, bytes.end());
  if (at != bytes.end()) std::fill(at, at + 16, 'x');
  const std::string copy = dir + "/GlavenSetup";
  std::ofstream(copy, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  fs::permissions(copy, fs::perms::owner_all);
  return copy;
}

TEST(FaceModule, LoadsForTheBuilderAndADamagedOneIsReported) {
  testing_support::TempMachine machine;
  const struct {
    const char* what;
    std::string program;
    const char* says;
  } cases[] = {
      // Without a package and without a display: the builder's module says it needs one.
      {"carried as built", testing_support::ProgramPath("GlavenSetup"),
       "the package builder needs a display"},
      {"damaged", CopyWithDamagedModule(machine.dir()),
       "the windows could not be loaded: /proc/self/fd/"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(RunCommand("env -u DISPLAY " + Quote(c.program) + " 2>&1", &out), 2) << c.what;
    EXPECT_THAT(out, HasSubstr(c.says)) << c.what;
  }

  // The silent run and the usage text never load it: a damaged copy still answers /?.
  std::string out;
  RunCommand("env -u DISPLAY " + Quote(machine.dir() + "/GlavenSetup") + " /? 2>&1", &out);
  EXPECT_THAT(out, Not(HasSubstr("could not be loaded"))) << out;
}

}  // namespace
