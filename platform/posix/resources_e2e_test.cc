// Resources compiled in by glaven_add_resources, read back from the program file and by the
// running program itself, also from a copy that carries a package appended to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/resources.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

using Bytes = std::vector<uint8_t>;

// All three paths are built from directory strings supplied as macros, and they are host paths,
// not paths on the machine's drive.
const std::string kProbe = std::string(GLAVEN_FIXTURE_DIR) + "/resource_probe";
const std::string kEmbeddedDll = std::string(GLAVEN_FIXTURE_DIR) + "/com_server.dll";
const std::string kProbeText =
    std::string(GLAVEN_SOURCE_DIR) + "/testing/fixtures/data/probe_text.txt";

// Each test gets its own temporary machine, so a copy made by one test is not there for the next.
class ResourceProgramTest : public ::testing::Test {
 protected:
  // A copy of the probe with bytes after its ELF image that look like resources and like an
  // ELF header, so that any scanning of the file would be caught.
  std::string CopyWithAppendedPackage() {
    // Host gives the host path of a file on the machine's drive, so the same copy can later also
    // be opened by its C: name.
    const std::string copy = machine_.Host("C:\\probe_with_package.exe");
    fs::copy_file(kProbe, copy);
    std::ofstream out(copy, std::ios::binary | std::ios::app);
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise become
    // part of the escape.
    std::string junk =
        "\x7f"
        "ELF\x02\x01\x01";
    // The seven header bytes and these zeros make 207 bytes, more than the 64 of a 64-bit ELF
    // header, so a reader starting here would find a header of zero fields.
    junk += std::string(200, '\0');
    junk += "glaven_rsrc";
    junk += "GLVRSRC1";
    junk += std::string(1 << 20, 'P');
    out << junk;
    // Closed before anyone uses the copy: the last bytes must be flushed, and Linux refuses to run
    // a file that is still open for writing.
    out.close();
    fs::permissions(copy, fs::perms::owner_exec, fs::perm_options::add);
    return copy;
  }

  testing_support::TempMachine machine_;
};

TEST_F(ResourceProgramTest, ProgramFileGivesBackEveryResourceByteForByte) {
  const std::string withPackage = CopyWithAppendedPackage();
  // The last two names mean the same file, once by host path and once by drive path, so path
  // translation is tested too.
  for (const std::string& program :
       {kProbe, withPackage, std::string("C:\\probe_with_package.exe")}) {
    SCOPED_TRACE(program);
    Bytes data;
    ASSERT_TRUE(platform::LoadFileResource(program, "TXT", 474, data)) << platform::GetLastError();
    EXPECT_EQ(data, ReadBytes(kProbeText));
    ASSERT_TRUE(platform::LoadFileResource(program, "AVPAGE", 32782, data));
    EXPECT_EQ(data, ReadBytes(kEmbeddedDll));
    // This resource exists but is empty. The load must succeed and must also drop the DLL bytes
    // that data still holds from the load above.
    ASSERT_TRUE(platform::LoadFileResource(
        program, platform::ResourceTypeName(platform::RT_ICON_GROUP), 473, data));
    EXPECT_TRUE(data.empty());

    platform::FixedFileInfo info;
    ASSERT_TRUE(platform::GetFileVersionInfo(program, info));
    EXPECT_EQ(info.signature, 0xFEEF04BDu);
    EXPECT_EQ(info.structVersion, 0x00010000u);
    // The high word is the major number and the low word the minor one, so 0x00010005 with 1025
    // below it reads as 1.5.0.1025.
    EXPECT_EQ(info.fileVersionMS, (1u << 16) | 5u);
    EXPECT_EQ(info.fileVersionLS, 1025u);
    EXPECT_EQ(info.productVersionMS, (1u << 16) | 5u);
    EXPECT_EQ(info.productVersionLS, 1025u);
  }
}

TEST_F(ResourceProgramTest, RunningProgramReadsItsOwnResources) {
  const std::string withPackage = CopyWithAppendedPackage();
  for (const std::string& program : {kProbe, withPackage}) {
    SCOPED_TRACE(program);
    const std::string out = machine_.dir() + "/out.bin";
    // Without this, the second program could pass on the file that the first one wrote.
    fs::remove(out);
    std::string output;
    ASSERT_EQ(
        testing_support::RunCommand("'" + program + "' own AVPAGE 32782 '" + out + "'", &output), 0)
        << output;
    EXPECT_EQ(ReadBytes(out), ReadBytes(kEmbeddedDll));

    // Type names match in any case, so txt finds TXT. A known type with an unknown number and an
    // unknown type give different codes.
    const struct {
      const char* args;
      platform::DWORD error;
    } lookups[] = {
        {"error txt 474", 0},
        {"error TXT 475", platform::ERROR_RESOURCE_NAME_NOT_FOUND},
        {"error HTML 474", platform::ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    // The probe exits with 0 even when the lookup fails; the outcome is the error number it
    // prints.
    for (const auto& l : lookups) {
      ASSERT_EQ(testing_support::RunCommand("'" + program + "' " + l.args, &output), 0) << output;
      EXPECT_EQ(output, std::to_string(l.error) + "\n") << l.args;
    }
  }
}

}  // namespace
