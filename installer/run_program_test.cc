#include "installer/run_program.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace {

// A stand-in program that leaves a file behind, so that the test sees which one ran.
void WriteProgram(const fs::path& path, const fs::path& marker) {
  fs::create_directories(path.parent_path());
  testing_support::WriteTextFile(path.string(),
                                 "#!/bin/sh\nsleep 0.2\necho \"$@\" > '" + marker.string() + "'\n");
  fs::permissions(path, fs::perms::owner_all);
}

// An unquoted "C:\Program Files\..." would start "C:\Program.exe" when there is one.
TEST(RunProgram, PathWithBlanksRunsTheRightProgramAndWaits) {
  testing_support::TempMachine machine;
  const fs::path ran = fs::path(machine.dir()) / "ran";
  const fs::path decoyRan = fs::path(machine.dir()) / "decoy-ran";
  WriteProgram(machine.Host("C:\\Program Files\\Vorantis\\Q7\\NDISInst.exe"), ran);
  WriteProgram(machine.Host("C:\\Program.exe"), decoyRan);

  const std::string commandLine =
      MakeCommandLine("C:\\Program Files\\Vorantis\\Q7\\NDISInst.exe", "one two");
  EXPECT_EQ(commandLine, "\"C:\\Program Files\\Vorantis\\Q7\\NDISInst.exe\" one two");
  ASSERT_TRUE(RunProgram(commandLine, true));
  // Waiting means the program has finished its work by now.
  EXPECT_EQ(testing_support::ReadTextFile(ran.string()), "one two\n");
  EXPECT_FALSE(fs::exists(decoyRan));
}

// A silent run's console stays clean: the program's streams lead nowhere, its input is empty.
TEST(RunProgram, ProgramsPrintNothingIntoThisConsole) {
  testing_support::TempMachine machine;
  const fs::path input = fs::path(machine.dir()) / "input";
  const std::string program = machine.Host("C:\\Program Files\\Vorantis\\Q7\\chatty.exe");
  fs::create_directories(fs::path(program).parent_path());
  testing_support::WriteTextFile(program,
                                 "#!/bin/sh\necho 'The operation completed successfully.'\n"
                                 "echo 'to the error stream' >&2\n"
                                 "readlink /proc/$$/fd/0 > '" + input.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const bool ran = RunProgram(MakeCommandLine("C:\\Program Files\\Vorantis\\Q7\\chatty.exe"), true);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ran);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(testing_support::ReadTextFile(input.string()), "/dev/null\n");
}

TEST(RunProgram, RefusesWhatCannotRun) {
  testing_support::TempMachine machine;
  const std::string tooLong = "C:\\" + std::string(253, 'a') + ".exe";  // 260 characters
  EXPECT_FALSE(RunProgram(tooLong, true));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);

  EXPECT_FALSE(RunProgram(MakeCommandLine("C:\\Missing Folder\\missing.exe"), true));

  // This test program carries no resources.
  EXPECT_FALSE(ExtractResourceToFile("TXT", 474, machine.dir() + "/license.txt"));
  EXPECT_FALSE(fs::exists(machine.dir() + "/license.txt"));
}

}  // namespace
