// Starting programs from Windows command lines: finding the program, its arguments, exit codes,
// the length limit, the environment and the handles a child gets.
#include "platform/process.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/objects.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing_support::ReadTextFile;
using testing_support::TempMachine;

namespace {

// A stand-in program: a shell script at a Windows path of the image.
std::string WriteProgram(const TempMachine& machine, const std::string& windowsPath,
                         const std::string& body) {
  const std::string host = machine.Host(windowsPath);
  fs::create_directories(fs::path(host).parent_path());
  testing_support::WriteTextFile(host, "#!/bin/sh\n" + body);
  fs::permissions(host, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  return host;
}

// Writes its arguments, one per line, beside itself.
constexpr const char* kRecordArguments =
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";

bool RunToEnd(const std::string& commandLine, platform::DWORD& exitCode) {
  platform::Process process;
  if (!process.Start(commandLine)) return false;
  return process.Wait() && process.GetExitCode(exitCode);
}

TEST(Process, FindsTheProgramAsWindowsDoes) {
  TempMachine machine;
  const std::string host = WriteProgram(
      machine, "C:\\Program Files\\Vorantis\\Q7\\temp\\NDISInst.exe", kRecordArguments);
  const std::string args = fs::path(host).parent_path() / "args.txt";
  struct Case {
    const char* commandLine;
    const char* arguments;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Vorantis\\Q7\\temp\\NDISInst.exe\" /a \"b c\"", "/a\nb c\n"},
      // Unquoted with blanks: tried at each blank in turn, as CreateProcess does.
      {"C:\\Program Files\\Vorantis\\Q7\\temp\\NDISInst.exe /a \"b c\"", "/a\nb c\n"},
      {"c:\\program files\\vorantis\\q7\\TEMP\\ndisinst.EXE x", "x\n"},
      {"\"C:\\Program Files\\Vorantis\\Q7\\temp\\NDISInst\" y", "y\n"},
      {"C:/Program Files/Vorantis/Q7/temp/NDISInst.exe", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    fs::remove(args);
    platform::DWORD code = 99;
    ASSERT_TRUE(RunToEnd(c.commandLine, code)) << platform::GetLastError();
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadTextFile(args), c.arguments);
  }

  // A name without a folder is looked for on PATH too, so host programs can be started.
  platform::DWORD code = 0;
  ASSERT_TRUE(RunToEnd("sh -c \"exit 3\"", code));
  EXPECT_EQ(code, 3u);
}

TEST(Process, MissingProgramsAndBadCommandLinesFail) {
  TempMachine machine;
  struct Case {
    std::string commandLine;
    platform::DWORD error;
  };
  const Case cases[] = {
      {"C:\\Program Files\\missing.exe /x", platform::ERROR_FILE_NOT_FOUND},
      {"\"C:\\Program Files\"", platform::ERROR_FILE_NOT_FOUND},  // a folder is no program
      {"no-such-program-anywhere", platform::ERROR_FILE_NOT_FOUND},
      {"Q:\\setup.exe", platform::ERROR_PATH_NOT_FOUND},
      {"", platform::ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    platform::Process process;
    EXPECT_FALSE(process.Start(c.commandLine));
    EXPECT_EQ(platform::GetLastError(), c.error);
    EXPECT_FALSE(process.Wait());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
  }
}

TEST(Process, CommandLinesOf260CharactersAreRefusedNotCut) {
  TempMachine machine;
  const std::string host = WriteProgram(machine, "C:\\rec.exe", kRecordArguments);
  const std::string args = fs::path(host).parent_path() / "args.txt";
  const std::string program = "C:\\rec.exe ";
  struct Case {
    std::string argument;  // the line is program + argument
    bool starts;
  };
  const Case cases[] = {
      {std::string(259 - program.size(), 'a'), true},
      {std::string(260 - program.size(), 'a'), false},
      // The limit counts UTF-16 units: 2-byte letters count once.
      {std::string(258 - program.size(), 'a') + "\xC3\xA9", true},
      {std::string(259 - program.size(), 'a') + "\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument.size());
    fs::remove(args);
    platform::DWORD code = 99;
    if (c.starts) {
      ASSERT_TRUE(RunToEnd(program + c.argument, code));
      EXPECT_EQ(ReadTextFile(args), c.argument + "\n");
    } else {
      EXPECT_FALSE(RunToEnd(program + c.argument, code));
      EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);
      EXPECT_FALSE(fs::exists(args));
    }
  }
}

TEST(Process, ExitCodes) {
  TempMachine machine;
  WriteProgram(machine, "C:\\exit7.exe", "exit 7\n");
  WriteProgram(machine, "C:\\crash.exe", "kill -9 $$\n");
  const std::string gate = machine.Host("C:\\gate");
  WriteProgram(machine, "C:\\waits.exe",
               "while [ ! -e '" + gate + "' ]; do sleep 0.01; done\nexit 4\n");

  platform::DWORD code = 0;
  ASSERT_TRUE(RunToEnd("C:\\exit7.exe", code));
  EXPECT_EQ(code, 7u);
  ASSERT_TRUE(RunToEnd("C:\\crash.exe", code));
  EXPECT_EQ(code, 0xC0000009u);

  platform::Process process;
  ASSERT_TRUE(process.Start("C:\\waits.exe"));
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, 259u);  // STILL_ACTIVE
  testing_support::WriteTextFile(gate, "");
  ASSERT_TRUE(process.Wait());
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, 4u);
  ASSERT_TRUE(process.Wait());  // again: still the same answer
  ASSERT_TRUE(process.GetExitCode(code));
  EXPECT_EQ(code, 4u);
}

TEST(Process, ChildUsesThisProcessImageAndNoneOfItsHandles) {
  TempMachine used;
  TempMachine other;  // exports its own GLAVEN_MACHINE
  platform::SelectMachine(used.root());
  const std::string gate = used.Host("C:\\gate");
  const std::string host = WriteProgram(
      used, "C:\\env.exe",
      "printf '%s' \"$GLAVEN_MACHINE\" > \"$(dirname \"$0\")/machine.txt\"\n"
      "while [ ! -e '" + gate + "' ]; do sleep 0.01; done\n");

  platform::NamedObject mutex;
  bool existed = true;
  ASSERT_TRUE(platform::CreateMutex("held by the parent", mutex, existed));
  platform::Process child;
  ASSERT_TRUE(child.Start("C:\\env.exe"));

  // While the child runs, the parent's close still ends the name: the child holds nothing.
  mutex.Close();
  ASSERT_TRUE(platform::CreateMutex("held by the parent", mutex, existed));
  EXPECT_FALSE(existed);

  testing_support::WriteTextFile(gate, "");
  ASSERT_TRUE(child.Wait());
  EXPECT_EQ(ReadTextFile(fs::path(host).parent_path() / "machine.txt"), platform::MachineRoot());
  EXPECT_EQ(platform::MachineRoot(), used.root());
}

}  // namespace
