// GlavenSetup started as a process against a temporary machine image. DISPLAY is removed so
// that every message goes to standard error and nothing waits for a user.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/package.h"
#include "core/signature.h"
#include "platform/machine.h"
#include "testing/product_device_fixture.h"
#include "testing/shell_quote.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testing_support::Quote;
using testing_support::RunCommand;
using testing_support::TempMachine;

using testing_support::ServedProductDevice;

namespace {

constexpr char kAlreadyRunning[] = "An already existing instance of the setup is running!";
constexpr char kNeedsXp[] = "Glaven product requires Windows XP Proffesional or above!";
constexpr char kNeedsAdmin[] = "Only member of Administrator group can run Setup!";
constexpr char kNewer[] =
    "This computer is currently running an equal or newer version of the product than you're "
    "attempting to install!";

struct Outcome {
  int code;
  std::string output;
};

Outcome RunSetup(const std::string& program, const std::string& args = "") {
  Outcome o;
  o.code = RunCommand("env -u DISPLAY " + Quote(program) + " " + args, &o.output);
  return o;
}

void SetOrFail(const std::string& name, const std::string& value) {
  std::string error;
  ASSERT_TRUE(platform::SetMachineSetting(name, value, error)) << error;
}

// A copy of GlavenSetup that carries an empty package: an installer.
std::string MakeInstaller(const TempMachine& machine) {
  const std::string keys = machine.dir() + "/keys";
  fs::create_directories(keys);
  std::vector<uint8_t> privateBlob, publicBlob;
  EXPECT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
  std::ofstream(keys + "/private_key", std::ios::binary)
      .write(reinterpret_cast<const char*>(privateBlob.data()), privateBlob.size());
  const std::string installer = machine.dir() + "/GlavenSetupInstaller";
  {
    CSetupPackage writer(testing_support::ProgramPath("GlavenSetup"), "", keys);
    writer.CopyProgramPart(installer);
    writer.Finish();
  }
  fs::permissions(installer, fs::perms::owner_exec, fs::perm_options::add);
  return installer;
}

std::string Builder() { return testing_support::ProgramPath("GlavenSetup"); }

TEST(SetupStartup, RefusesWindowsOtherThanXp) {
  for (const char* os : {"5.0", "5.2", "6.1"}) {
    SCOPED_TRACE(os);
    TempMachine machine(os);
    for (const std::string& program : {MakeInstaller(machine), Builder()}) {
      const Outcome o = RunSetup(program);
      EXPECT_EQ(o.code, 2);
      EXPECT_THAT(o.output, HasSubstr(kNeedsXp));
    }
  }
}

TEST(SetupStartup, RefusesNonAdministrator) {
  TempMachine machine;
  SetOrFail("admin", "no");
  const Outcome o = RunSetup(MakeInstaller(machine));
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.output, HasSubstr(kNeedsAdmin));
}

// Without administrator rights a run that gets past the running-product check stops at the
// next one, which shows that the check let it pass.
TEST(SetupStartup, RunningProductCheckedBeforeTheOtherChecks) {
  struct Case {
    std::optional<std::string> answer;
    std::string expected;
  };
  const Case cases[] = {
      {"Glaven 1.05.1030", kNewer},
      {"Glaven 1.05.999", kNewer},
      {"Other 1.0",
       "This computer is currently running Other 1.0. It is incomputable with Glaven!"},
      {"Glaven 1.05.1017", kNeedsAdmin},
      {"Glaven 1.05.1025", kNeedsAdmin},
      {std::nullopt, kNeedsAdmin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(no device)"));
    TempMachine machine;
    const std::string installer = MakeInstaller(machine);
    SetOrFail("admin", "no");
    std::optional<ServedProductDevice> device;
    if (c.answer) device.emplace(machine.root(), ServedProductDevice::Utf16Answer(*c.answer));
    const Outcome o = RunSetup(installer);
    EXPECT_EQ(o.code, 2);
    EXPECT_THAT(o.output, HasSubstr(c.expected));
    if (c.expected != kNeedsAdmin) {
      EXPECT_THAT(o.output, Not(HasSubstr(kNeedsAdmin)));
    }
  }
}

TEST(SetupStartup, BuilderDoesNotAskForARunningProduct) {
  TempMachine machine;
  ServedProductDevice device(machine.root(), ServedProductDevice::Utf16Answer("Other 1.0"));
  const Outcome o = RunSetup(Builder());
  EXPECT_EQ(o.code, 2);  // the builder needs a display
  EXPECT_FALSE(device.Asked());
}

// A silent run reports to the setup log file and shows nothing else; the interactive run never
// writes that file.
TEST(SetupStartup, CommandLineSelectsTheMode) {
  constexpr char kWizard[] = "Setup cannot show its wizard: no display is set (DISPLAY)";
  constexpr char kBuilder[] = "The package builder dialog is not available yet; use glaven-pack";
  constexpr char kLog[] = "C:\\WINDOWS\\Temp\\ZentorInstallLog.txt";
  struct Case {
    std::string args;
    bool silent;
  };
  const Case cases[] = {
      {"-silent", true},
      {"/silent 'C:\\some where'", true},
      {"/SILENT", false},
      {"/update", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    TempMachine machine;
    const Outcome o = RunSetup(MakeInstaller(machine), c.args);
    EXPECT_EQ(fs::exists(machine.Host(kLog)), c.silent);
    if (c.silent) {
      EXPECT_THAT(o.output, Not(HasSubstr(kWizard)));
    } else {
      EXPECT_EQ(o.code, 2);
      EXPECT_THAT(o.output, HasSubstr(kWizard));
    }
  }

  // Without a package the command line plays no part: even with "silent" it is the builder,
  // which without a display points to glaven-pack.
  TempMachine machine;
  const Outcome o = RunSetup(Builder(), "-silent");
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.output, Not(HasSubstr(kBuilder)));  // the dialog is there now
  EXPECT_THAT(o.output, HasSubstr("the package builder needs a display"));
  EXPECT_THAT(o.output, HasSubstr("glaven-pack build --help"));
  EXPECT_FALSE(fs::exists(machine.Host(kLog)));
}

// A download cut off before its end: the program and part of a package, or any bytes after the
// program that are no package. That is said as such, and no builder comes up for an end user.
TEST(SetupStartup, AFileThatGoesOnAfterTheProgramWithoutAPackageIsACutOffDownload) {
  constexpr char kCutOff[] =
      "The installer file is incomplete or damaged (it may not have been downloaded completely). "
      "Download it again.";
  TempMachine machine;
  std::ifstream in(MakeInstaller(machine), std::ios::binary);
  const std::string installer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string program = testing_support::ReadTextFile(Builder());
  struct Case {
    const char* name;
    std::string bytes;
    bool cutOff;
  };
  const Case cases[] = {
      {"the installer without its last bytes", installer.substr(0, installer.size() - 10), true},
      {"half of the package", installer.substr(0, program.size() + (installer.size() - program.size()) / 2), true},
      {"one byte after the program", program + "x", true},
      {"the program alone", program, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = machine.dir() + "/download";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(c.bytes.data(), c.bytes.size());
    fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
    const Outcome o = RunSetup(path);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.output.find(kCutOff) != std::string::npos, c.cutOff) << o.output;
    EXPECT_EQ(o.output.find("the package builder needs a display") != std::string::npos, !c.cutOff)
        << o.output;
  }
}

TEST(SetupStartup, NoProgramFilesFolder) {
  TempMachine machine;
  SetOrFail("folder CSIDL_PROGRAM_FILES", "none");
  const Outcome o = RunSetup(MakeInstaller(machine), "-silent");
  EXPECT_EQ(o.code, 3);
  EXPECT_THAT(o.output, HasSubstr("Setup cannot begin: program files folder not found!"));
}

TEST(SetupStartup, UnreadableOwnFileEndsWithAMessage) {
  TempMachine machine;
  const std::string installer = MakeInstaller(machine);
  fs::permissions(installer, fs::perms::owner_exec, fs::perm_options::replace);
  if (std::ifstream(installer).good()) GTEST_SKIP() << "the file stays readable to this user";
  const Outcome o = RunSetup(installer);
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.output, HasSubstr("Setup cannot read its own file"));
  EXPECT_THAT(o.output, HasSubstr("GlavenSetupInstaller"));
}

// The instance that passes the lock is held inside its running-product query (the device answers
// only when the test lets it), so the lock is surely taken while the others start.
TEST(SetupStartup, EightInstancesAtOnceOnlyOnePasses) {
  TempMachine machine;
  const std::string installer = MakeInstaller(machine);
  ServedProductDevice device(machine.root(), ServedProductDevice::Utf16Answer("Other 1.0"), true);
  const std::string runs = machine.dir() + "/runs";
  fs::create_directories(runs);

  std::thread all([&] {
    RunCommand("cd " + Quote(runs) + " && for i in 1 2 3 4 5 6 7 8; do (env -u DISPLAY " +
               Quote(installer) + " > out$i 2>&1; echo $? > rc$i) & done; wait");
  });
  const bool asked = device.WaitUntilAsked(std::chrono::seconds(60));
  auto finished = [&] {
    int n = 0;
    for (int i = 1; i <= 8; ++i) n += fs::exists(runs + "/rc" + std::to_string(i));
    return n;
  };
  for (int i = 0; i < 600 && finished() < 7; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  device.Release();
  all.join();
  ASSERT_TRUE(asked);

  int refusedByLock = 0, passed = 0;
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    const std::string out = testing_support::ReadTextFile(runs + "/out" + n);
    EXPECT_EQ(testing_support::ReadTextFile(runs + "/rc" + n), "2\n") << out;
    refusedByLock += out.find(kAlreadyRunning) != std::string::npos;
    passed += out.find("It is incomputable with Glaven!") != std::string::npos;
  }
  EXPECT_EQ(passed, 1);
  EXPECT_EQ(refusedByLock, 7);
}

TEST(SetupStartup, KilledInstanceDoesNotBlockTheNext) {
  TempMachine machine;
  const std::string installer = MakeInstaller(machine);
  const std::string pidFile = machine.dir() + "/pid";
  {
    ServedProductDevice device(machine.root(), ServedProductDevice::Utf16Answer("Other 1.0"), true);
    std::thread first([&] {
      RunCommand("env -u DISPLAY " + Quote(installer) + " & echo $! > " + Quote(pidFile) +
                 "; wait");
    });
    // Asked means: it holds the lock.
    const bool asked = device.WaitUntilAsked(std::chrono::seconds(60));
    EXPECT_EQ(RunCommand("kill -9 $(cat " + Quote(pidFile) + ")"), 0);
    first.join();
    ASSERT_TRUE(asked);
  }
  SetOrFail("admin", "no");
  const Outcome o = RunSetup(installer);
  EXPECT_EQ(o.code, 2);
  EXPECT_THAT(o.output, HasSubstr(kNeedsAdmin));
  EXPECT_THAT(o.output, Not(HasSubstr(kAlreadyRunning)));
}

// Asked for the usage, GlavenSetup prints it on standard output and does nothing else: no
// machine image, no lock (another setup holds it here), no window (a display that does not
// exist is set), whatever else its command line says.
TEST(SetupStartup, UsageTextIsAllThatHappens) {
  TempMachine machine;
  const std::string installer = MakeInstaller(machine);
  ServedProductDevice device(machine.root(), ServedProductDevice::Utf16Answer("Other 1.0"), true);
  std::thread holder(
      [&] { RunCommand("env -u DISPLAY " + Quote(installer) + " > /dev/null 2>&1"); });
  ASSERT_TRUE(device.WaitUntilAsked(std::chrono::seconds(60)));

  const std::string out = machine.dir() + "/usage.out", err = machine.dir() + "/usage.err";
  for (const std::string& program : {installer, Builder()}) {
    for (const std::string args : {"-?", "/?", "-help", "--help", "-silent /? -silnet"}) {
      for (const std::string& machineImage : {machine.root(), std::string("/dev/null/none")}) {
        SCOPED_TRACE(program + " " + args + " on " + machineImage);
        const int code = RunCommand("env DISPLAY=:9753 GLAVEN_MACHINE=" + Quote(machineImage) +
                                    " " + Quote(program) + " " + args + " > " + Quote(out) +
                                    " 2> " + Quote(err));
        EXPECT_EQ(code, 0);
        const std::string usage = testing_support::ReadTextFile(out);
        EXPECT_EQ(usage.rfind("Usage: GlavenSetup [-silent [-norestart]] [-update]\n", 0), 0u)
            << usage;
        for (const char* part : {"-norestart", "3010", "Temp\\ZentorInstallLog.txt"})
          EXPECT_THAT(usage, HasSubstr(part));
        EXPECT_EQ(testing_support::ReadTextFile(err), "");
      }
    }
  }
  EXPECT_FALSE(fs::exists(machine.Host("C:\\WINDOWS\\Temp\\ZentorInstallLog.txt")));
  device.Release();
  holder.join();
}

// An option GlavenSetup does not know is named and changes nothing; the builder reads no
// command line, so it names none.
TEST(SetupStartup, UnknownOptionsAreNamedAndIgnored) {
  constexpr char kWizard[] = "Setup cannot show its wizard: no display is set (DISPLAY)";
  TempMachine machine;
  const std::string installer = MakeInstaller(machine);
  Outcome o = RunSetup(installer, "-silnet /Silent");
  EXPECT_EQ(o.code, 2);
  EXPECT_EQ(o.output, "GlavenSetup: unknown option \"-silnet\" ignored\n"
                      "GlavenSetup: unknown option \"/Silent\" ignored\n"
                      "GlavenSetup: " + std::string(kWizard) +
                      ". Start it with -silent to install without windows.\n");
  o = RunSetup(installer, "-silent -x");
  EXPECT_TRUE(fs::exists(machine.Host("C:\\WINDOWS\\Temp\\ZentorInstallLog.txt")));  // it ran
  EXPECT_THAT(o.output, HasSubstr("GlavenSetup: unknown option \"-x\" ignored\n"));
  o = RunSetup(Builder(), "-silnet");
  EXPECT_THAT(o.output, Not(HasSubstr("unknown option")));
}

}  // namespace
