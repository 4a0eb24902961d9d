/*
 * Tests machine images through the public platform functions, with real folders and files on disk.
 * Each test starts with a TempMachine, changes settings or images through the API or directly in
 * the files, and checks what later calls report. Several tests also check that a refused request
 * leaves existing files as they were. Some change the selected image or the environment and put it
 * back before they end.
 */
#include "platform/machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "platform/special_folders.h"
#include "testing/temp_machine.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::ReadTextFile;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

namespace {

// Names of the hidden folders that image creation leaves beside an image, if any.
std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> names;
  // Looks at direct entries only, which is enough because images are built beside their final
  // place, under names that start with a dot.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename());
  return names;
}

}  // namespace

TEST(Machine, GetVersionExFollowsTheOsSetting) {
  TempMachine machine;
  // "5.3" and "10.0" have no row in the table of known versions, so they check that any
  // MAJOR.MINOR is carried through.
  struct Case {
    const char* os;
    DWORD major, minor, platform;
  } cases[] = {
      {"5.0", 5, 0, VER_PLATFORM_WIN32_NT},   {"5.1", 5, 1, VER_PLATFORM_WIN32_NT},
      {"5.2", 5, 2, VER_PLATFORM_WIN32_NT},   {"6.1", 6, 1, VER_PLATFORM_WIN32_NT},
      {"5.3", 5, 3, VER_PLATFORM_WIN32_NT},   {"10.0", 10, 0, VER_PLATFORM_WIN32_NT},
      {"win9x", 4, 10, VER_PLATFORM_WIN32_WINDOWS}, {"win31", 3, 10, VER_PLATFORM_WIN32s},
  };
  std::string error;
  // All cases run on one image, so each pass also shows that the previous version does not linger.
  for (const Case& k : cases) {
    ASSERT_TRUE(SetMachineSetting("os", k.os, error)) << error;
    OsVersionInfo info;
    ASSERT_TRUE(GetVersionEx(info)) << k.os;
    EXPECT_EQ(info.majorVersion, k.major) << k.os;
    EXPECT_EQ(info.minorVersion, k.minor) << k.os;
    EXPECT_EQ(info.platformId, k.platform) << k.os;
  }
  ASSERT_TRUE(SetMachineSetting("os", "5.1", error));
  OsVersionInfo xp;
  ASSERT_TRUE(GetVersionEx(xp));
  // Build and service pack come from the table row for 5.1, not from the setting's text.
  EXPECT_EQ(xp.buildNumber, 2600u);
  EXPECT_EQ(xp.csdVersion, "Service Pack 2");

  ASSERT_TRUE(SetMachineSetting("os", "unavailable", error));
  // A fresh object, so nothing from the successful call above can be mistaken for a result.
  OsVersionInfo none;
  EXPECT_FALSE(GetVersionEx(none));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST(Machine, RightsAndBootsAreSettingsOfTheImage) {
  TempMachine machine;
  // These first values are the ones written into every new image.
  EXPECT_EQ(UserName(), "Administrator");
  EXPECT_TRUE(IsAdministratorToken());
  EXPECT_TRUE(HoldsShutdownPrivilege());
  std::string error;
  ASSERT_TRUE(SetMachineSetting("admin", "no", error));
  ASSERT_TRUE(SetMachineSetting("shutdown-privilege", "no", error));
  EXPECT_FALSE(IsAdministratorToken());
  EXPECT_FALSE(HoldsShutdownPrivilege());

  // A new image stores "0" boots, and two counted boots must read back as 2.
  EXPECT_EQ(BootCount(), 0u);
  ASSERT_TRUE(CountBoot());
  ASSERT_TRUE(CountBoot());
  EXPECT_EQ(BootCount(), 2u);
  EXPECT_FALSE(IsAdministratorToken());  // counting keeps the other settings
}

// A running program sees each change of the settings file on its next call, however it was
// changed: replaced by a writer (another process), or edited in place.
TEST(Machine, SettingsChangedBehindTheProgramAreSeenOnTheNextCall) {
  TempMachine machine;
  const std::string settings = machine.root() + "/settings.conf";
  // Reads the settings once before they change, so that an old copy could show up below if it were
  // wrongly kept.
  ASSERT_EQ(UserName(), "Administrator");
  ASSERT_TRUE(IsAdministratorToken());

  std::string text = ReadTextFile(settings);
  // "admin=yes" is 9 characters long; the user line is left alone.
  text.replace(text.find("admin=yes"), 9, "admin=no");
  WriteTextFile(settings + ".new", text);  // as any writer does: a new file renamed over it
  fs::rename(settings + ".new", settings);
  EXPECT_FALSE(IsAdministratorToken());

  {  // appended in place: the same file, so only its size and times tell
    // The file then has two user lines, Administrator and later Maria. The later one must win.
    std::ofstream out(settings, std::ios::binary | std::ios::app);
    out << "user=Maria\n";
  }
  EXPECT_EQ(UserName(), "Maria");

  std::string folder;
  // The folder path is worked out from the current user, so it follows the edit as well.
  ASSERT_TRUE(SHGetSpecialFolderPath(CSIDL_APPDATA, folder));
  EXPECT_EQ(folder, "C:\\Documents and Settings\\Maria\\Application Data");

  fs::remove(settings);
  EXPECT_EQ(UserName(), "Administrator");  // unreadable: the fallback, not the old copy
  // text was read before Maria was appended and holds admin=no. The user name alone would also
  // match the fallback; the missing administrator right shows that the file is really being read
  // again.
  WriteTextFile(settings, text);
  EXPECT_EQ(UserName(), "Administrator");
  EXPECT_FALSE(IsAdministratorToken());
}

TEST(Machine, BadSettingsChangeNothing) {
  TempMachine machine;
  const std::string settings = machine.root() + "/settings.conf";
  const std::string before = ReadTextFile(settings);
  // For "os", these are a missing dot, a name, a leading zero and an empty value. One folder value
  // contains a line break followed by "os=4.0", which would become a setting of its own if it were
  // written.
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"os", "5"},        {"os", "XP"},          {"os", "05.1"},       {"os", ""},
      {"admin", "true"},  {"shutdown-privilege", "1"},  {"colour", "blue"},
      {"folder CSIDL_FONTS", "C:\\Fonts"},       {"folder CSIDL_SYSTEM", "system32"},
      {"folder CSIDL_SYSTEM", "C:\\a|b"},        {"folder CSIDL_SYSTEM", "C:\\a\nos=4.0"},
      {"folder CSIDL_SYSTEM", "\\\\server\\share"},  {"folder CSIDL_SYSTEM", "C:\\\xff\xfe"},
      {"folder CSIDL_SYSTEM", "\xff\xfe"},
  };
  for (const Case& k : cases) {
    // Declared inside the loop, so a message from an earlier case cannot satisfy the check for a
    // non-empty error.
    std::string error;
    EXPECT_FALSE(SetMachineSetting(k.name, k.value, error)) << k.name << " " << k.value;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // The path is 303 characters long: three for the drive and 300 more.
  EXPECT_FALSE(SetMachineSetting("folder CSIDL_SYSTEM", "C:\\" + std::string(300, 'x'), error));
  // Compares the whole text, so a changed order or an added line would fail too.
  EXPECT_EQ(ReadTextFile(settings), before);
}

TEST(Machine, FreshImageHoldsTheWindowsTree) {
  TempMachine machine;
  // Mixes special folders, the extra folders and the plain top-level ones, since different steps
  // of the build create them.
  for (const char* sub : {"drive_c/Program Files/Common Files", "drive_c/WINDOWS/system32",
                          "drive_c/WINDOWS/Temp",
                          "drive_c/Documents and Settings/Administrator/Local Settings/Temp",
                          "drive_c/Documents and Settings/Administrator/Start Menu/Programs",
                          "drive_c/Documents and Settings/All Users/Start Menu/Programs",
                          "drive_c/Documents and Settings/All Users/Documents", "objects",
                          "devices"})
    EXPECT_TRUE(fs::is_directory(machine.root() + "/" + sub)) << sub;
  // The hidden build folder must be gone once it has been renamed into place.
  EXPECT_TRUE(Leftovers(machine.dir()).empty());
}

TEST(Machine, InitRefusesWhatItWouldDestroy) {
  TempMachine machine;
  const std::string marker = machine.root() + "/drive_c/marker.txt";
  // Stands for a user's own file: it tells whether the image was kept or replaced.
  WriteTextFile(marker, "mine");
  std::string error;
  // Without the overwrite flag an existing image is refused, and the message must name its path.
  EXPECT_FALSE(InitMachine(machine.root(), "5.1", false, error));
  EXPECT_NE(error.find(machine.root()), std::string::npos) << error;
  EXPECT_FALSE(InitMachine(machine.root(), "7", true, error));  // bad os: nothing changes
  EXPECT_TRUE(fs::exists(marker));

  ASSERT_TRUE(InitMachine(machine.root(), "5.2", true, error)) << error;
  // A replaced image starts from an empty tree; nothing of the old one is merged in.
  EXPECT_FALSE(fs::exists(marker));
  OsVersionInfo info;
  ASSERT_TRUE(GetVersionEx(info));
  EXPECT_EQ(info.minorVersion, 2u);

  const std::string file = machine.dir() + "/a-file";
  WriteTextFile(file, "x");
  // The overwrite flag covers machine images, not a plain file that happens to be at the path.
  EXPECT_FALSE(InitMachine(file, "5.1", true, error));
  EXPECT_NE(error.find(file), std::string::npos) << error;
  EXPECT_EQ(ReadTextFile(file), "x");

  const std::string folder = machine.dir() + "/someone-elses";
  fs::create_directory(folder);
  WriteTextFile(folder + "/notes.txt", "keep");
  // The same holds for a folder with contents but no settings file.
  EXPECT_FALSE(InitMachine(folder, "5.1", true, error));
  EXPECT_NE(error.find(folder), std::string::npos) << error;
  EXPECT_EQ(ReadTextFile(folder + "/notes.txt"), "keep");

  const std::string empty = machine.dir() + "/empty";
  fs::create_directory(empty);
  // An empty folder holds nothing to lose, so it is accepted without the overwrite flag.
  EXPECT_TRUE(InitMachine(empty, "5.1", false, error)) << error;
  EXPECT_TRUE(fs::exists(empty + "/settings.conf"));
  // Covers the replacement and the refusals above as well, so neither a new nor an old hidden
  // folder may be left.
  EXPECT_TRUE(Leftovers(machine.dir()).empty());
}

TEST(Machine, MissingImageIsCreatedOnFirstUse) {
  TempMachine machine;
  // Neither "deep" nor "er" exists, so the parents have to be created too.
  const std::string root = machine.dir() + "/deep/er/image";
  SelectMachine(root);
  std::string host;
  // No explicit creation comes before this call; translating a path is enough to make the image.
  ASSERT_TRUE(TranslatePath("C:\\WINDOWS", host));
  EXPECT_EQ(host, root + "/drive_c/WINDOWS");
  EXPECT_EQ(MachineRoot(), root);
  EXPECT_TRUE(fs::is_directory(host));

  const std::string blocked = machine.dir() + "/blocker/image";
  // A file where a parent folder is needed, so no image can be made below it.
  WriteTextFile(machine.dir() + "/blocker", "x");
  SelectMachine(blocked);
  std::string error;
  EXPECT_FALSE(EnsureMachine(error));
  // The message has to lead the user to the file that is in the way.
  EXPECT_NE(error.find(machine.dir() + "/blocker"), std::string::npos) << error;
  EXPECT_FALSE(TranslatePath("C:\\WINDOWS", host));
  // Goes back to the test's own image, so the selection does not stay on the blocked path.
  SelectMachine(machine.root());
}

TEST(Machine, DefaultRootComesFromTheEnvironment) {
  TempMachine machine;  // sets GLAVEN_MACHINE
  // Declared after machine and so destroyed before it: the environment is back in place by the
  // time machine is cleaned up, even if a check fails.
  struct Restore {
    // getenv returns null for an unset variable, and a string must not be built from null.
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::string data = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string root;
    ~Restore() {
      setenv("GLAVEN_MACHINE", root.c_str(), 1);
      setenv("HOME", home.c_str(), 1);
      // An empty string stands for "was not set", so the variable is removed again rather than set
      // to nothing.
      if (data.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
  } restore;
  restore.root = machine.root();
  // The three sources are tried from strongest to weakest: the program's own variable, then
  // XDG_DATA_HOME, then HOME. Each step takes away the one before it.
  EXPECT_EQ(DefaultMachineRoot(), machine.root());
  unsetenv("GLAVEN_MACHINE");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(DefaultMachineRoot(), "/data/home/glaven/machine");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as the standard says
  setenv("HOME", "/home/user", 1);
  EXPECT_EQ(DefaultMachineRoot(), "/home/user/.local/share/glaven/machine");
}
