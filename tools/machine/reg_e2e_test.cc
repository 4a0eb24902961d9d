// glaven-machine reg as a process against a temporary image.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "testing/temp_machine.h"

namespace {

using namespace platform;
using testing_support::ReadTextFile;
using testing_support::RunCommand;
using testing_support::TempMachine;
using testing_support::WriteTextFile;

// The arguments become part of a shell command line, so callers quote paths and data themselves.
// Without an output pointer the text is caught in a local string and dropped.
int Reg(const std::string& arguments, std::string* output = nullptr) {
  std::string ignored;
  return RunCommand("glaven-machine reg " + arguments, output ? output : &ignored);
}

// Builds a .reg file as Windows writes it: the bytes FF FE as byte order mark, then UTF-16LE. The
// false leaves out the closing NUL, which does not belong in a text file.
std::string Utf16File(const std::string& text) {
  std::vector<uint8_t> bytes = ToUtf16LeBytes(text, false);
  return std::string("\xFF\xFE") + std::string(bytes.begin(), bytes.end());
}

// Holds the type and the raw bytes, so that two values are equal only if nothing was converted or
// padded on the way. The map comparison in EXPECT_EQ needs the operator.
struct Value {
  DWORD type;
  std::vector<uint8_t> data;
  bool operator==(const Value& o) const { return type == o.type && data == o.data; }
};
// Every value below a key, by "subkey path\name".
using Snapshot = std::map<std::string, Value>;

// Walks the tree depth first, reading through the registry API rather than through the command
// under test. It returns void because ASSERT_EQ needs that, and a failed assertion ends just the
// current call, not the test. A key without values leaves no entry, so tests that care about empty
// keys must ask KeyExists as well.
void Collect(HKEY root, const std::string& path, Snapshot& out) {
  RegKey key;
  ASSERT_EQ(RegOpenKeyEx(root, path, KEY_READ, key.Receive()), (LONG)ERROR_SUCCESS) << path;
  for (DWORD i = 0;; ++i) {
    std::string name;
    DWORD chars = 16384, type = 0, size = 0;
    // The null data pointer makes this first call report the size alone; the buffer is then made
    // to fit. Any result but success, normally the end of the values, stops the loop.
    if (RegEnumValue(key.Get(), i, name, chars, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::vector<uint8_t> data(size);
    // The Windows call overwrites the name length with the length it found, so the full room is
    // given again. 16384 is the longest value name, 16383 characters, and its NUL.
    chars = 16384;
    ASSERT_EQ(RegEnumValue(key.Get(), i, name, chars, &type, data.data(), &size), (LONG)ERROR_SUCCESS);
    out[path + "\\" + name] = Value{type, data};
  }
  for (DWORD i = 0;; ++i) {
    std::string sub;
    if (RegEnumKey(key.Get(), i, sub) != ERROR_SUCCESS) break;
    Collect(root, path + "\\" + sub, out);
  }
}

// Looks under HKEY_LOCAL_MACHINE only, and takes any failure to open the key as absence.
bool KeyExists(const std::string& path) {
  RegKey key;
  bool found = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, key.Receive()) == ERROR_SUCCESS;
  return found;
}

TEST(RegCommand, AddQueryAndDeleteSpeakAsRegExe) {
  TempMachine machine;
  // The inner quotes are for the shell, which would otherwise treat the backslashes as escapes.
  const char* key = "\"HKLM\\Software\\Vorantis\\Q7\"";
  struct Add {
    std::string arguments;
  } adds[] = {
      {"/v Path /d \"C:\\Program Files\\Vorantis\\Q7\""},
      {"/v Start /t REG_DWORD /d 0x110"},
      {"/v Blob /t reg_binary /d 60EA00"},
      {"/v Aliases /t REG_MULTI_SZ /d \"a\\0b c\""},
      {"/v Empty /t REG_NONE"},
      {"/ve /d top"},
  };
  for (const Add& a : adds)
    ASSERT_EQ(Reg(std::string("add ") + key + " " + a.arguments), 0) << a.arguments;
  ASSERT_EQ(Reg("add \"HKLM\\Software\\Vorantis\\Q7\\Sub\""), 0);

  std::string out;
  ASSERT_EQ(Reg("query \"HKEY_LOCAL_MACHINE\\software\\vorantis\\Q7\"", &out), 0);
  // The heading repeats the path as typed in the query, with the root written out in full. Values
  // come in the order they were added, so the default value, added last, is last here too. The
  // subkey is listed by its path alone.
  EXPECT_EQ(out,
            "\nHKEY_LOCAL_MACHINE\\software\\vorantis\\Q7\n"
            "    Path    REG_SZ    C:\\Program Files\\Vorantis\\Q7\n"
            "    Start    REG_DWORD    0x110\n"
            "    Blob    REG_BINARY    60EA00\n"
            "    Aliases    REG_MULTI_SZ    a\\0b c\n"
            "    Empty    REG_NONE    \n"
            "    (Default)    REG_SZ    top\n"
            "\nHKEY_LOCAL_MACHINE\\software\\vorantis\\Q7\\Sub\n");
  // The lookup ignores case, and the line shows the name as typed: "start", although "Start" is
  // stored.
  ASSERT_EQ(Reg(std::string("query ") + key + " /v start", &out), 0);
  EXPECT_EQ(out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Vorantis\\Q7\n    start    REG_DWORD    0x110\n\n");
  // With /s the search goes below the key given. Vorantis itself has no Blob and so gets no
  // heading.
  ASSERT_EQ(Reg("query \"HKLM\\Software\\Vorantis\" /v Blob /s", &out), 0);
  EXPECT_EQ(out,
            "\nHKEY_LOCAL_MACHINE\\Software\\Vorantis\\Q7\n    Blob    REG_BINARY    60EA00\n\n");

  // Nobody can answer reg.exe's questions here: without /f nothing is overwritten or deleted.
  EXPECT_EQ(Reg(std::string("add ") + key + " /v Start /t REG_DWORD /d 1", &out), 1);
  EXPECT_NE(out.find("ERROR: "), std::string::npos);
  EXPECT_EQ(Reg(std::string("delete ") + key + " /v Start", &out), 1);
  // Reads the value back after the refused add and the refused delete: it must still be the first
  // 0x110, not 1 and not gone.
  ASSERT_EQ(Reg(std::string("query ") + key + " /v Start", &out), 0);
  EXPECT_NE(out.find("0x110"), std::string::npos);
  // 4294967295 is the largest number a DWORD holds; given in decimal, it comes back as 0xffffffff.
  ASSERT_EQ(Reg(std::string("add ") + key + " /v Start /t REG_DWORD /d 4294967295 /f"), 0);
  ASSERT_EQ(Reg(std::string("query ") + key + " /v Start", &out), 0);
  EXPECT_NE(out.find("0xffffffff"), std::string::npos);

  ASSERT_EQ(Reg(std::string("delete ") + key + " /v Start /f"), 0);
  EXPECT_EQ(Reg(std::string("query ") + key + " /v Start", &out), 1);
  EXPECT_EQ(out, "ERROR: The system was unable to find the specified registry key or value.\n");
  // The key is deleted with Q7 and Sub still below it, so the delete has to take the whole tree.
  ASSERT_EQ(Reg("delete \"HKLM\\Software\\Vorantis\" /f"), 0);
  EXPECT_FALSE(KeyExists("Software\\Vorantis"));
  EXPECT_EQ(Reg("query \"HKLM\\Software\\Vorantis\"", &out), 1);
}

TEST(RegCommand, BadInputChangesNothing) {
  TempMachine machine;
  const std::string key = "\"HKLM\\Software\\Bad\"";
  // Each entry breaks one rule: 4294967296 is one more than a DWORD holds, "123" has half a byte
  // left over, and the empty string in "a\0\0b" would end the list before b. The last has /v
  // without a name.
  const char* cases[] = {
      "/v n /t REG_DWORD /d abc",
      "/v n /t REG_DWORD /d 4294967296",
      "/v n /t REG_BINARY /d 123",
      "/v n /t REG_BINARY /d 0g",
      "/v n /t REG_MULTI_SZ /d \"a\\0\\0b\"",
      "/v n /t REG_WORD /d 1",
      "/v n /bogus",
      "/v",
  };
  for (const char* c : cases) {
    std::string out;
    EXPECT_EQ(Reg("add " + key + " " + c, &out), 1) << c;
    EXPECT_EQ(out.rfind("ERROR: ", 0), 0u) << c << ": " << out;
  }
  // No add above may have created the key, so the arguments have to be checked before the registry
  // is touched.
  EXPECT_FALSE(KeyExists("Software\\Bad"));
  EXPECT_EQ(Reg("add \"HKXX\\Software\\Bad\""), 1);
  EXPECT_EQ(Reg("frobnicate"), 1);

  // Names past Windows' limits are refused before anything is made, and the limit is named.
  const struct {
    std::string arguments;
    const char* says;
  } limits[] = {
      {key.substr(0, key.size() - 1) + "\\" + std::string(256, 'k') + "\"", "at most 255"},
      {key + " /v " + std::string(16384, 'v') + " /d x", "at most 16383"},
  };
  // In the first entry, substr takes off the closing shell quote so that one more path part fits
  // inside the quotes. Bad itself must not appear even though only the part below it is too long.
  for (const auto& c : limits) {
    std::string out;
    EXPECT_EQ(Reg("add " + c.arguments, &out), 1);
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_FALSE(KeyExists("Software\\Bad"));
  }
  // Exactly at the limits, 16383 characters for a value name and 255 for a key name, the same
  // commands succeed.
  EXPECT_EQ(Reg("add " + key + " /v " + std::string(16383, 'v') + " /d x"), 0);
  EXPECT_EQ(Reg("add " + key.substr(0, key.size() - 1) + "\\" + std::string(255, 'k') + "\""), 0);

  // A missing .reg file is a missing file, not a missing key.
  std::string out;
  EXPECT_EQ(Reg("import '" + machine.dir() + "/none.reg'", &out), 1);
  EXPECT_NE(out.find("The system cannot find the file specified."), std::string::npos) << out;
}

TEST(RegCommand, ReadOnlyKeyRefusesWrites) {
  TempMachine machine;
  ASSERT_EQ(Reg("add \"HKLM\\Software\\Locked\" /v a /d 1"), 0);
  ASSERT_EQ(Reg("readonly \"HKLM\\Software\\Locked\" on"), 0);
  std::string out;
  // While the key is locked, a new value, a new subkey and deletion of the key are each refused.
  // Switching it off then lets the same value be added, which shows that the lock alone was the
  // cause.
  EXPECT_EQ(Reg("add \"HKLM\\Software\\Locked\" /v b /d 2", &out), 1);
  EXPECT_EQ(out, "ERROR: Access is denied.\n");
  EXPECT_EQ(Reg("add \"HKLM\\Software\\Locked\\Below\"", &out), 1);
  EXPECT_EQ(Reg("delete \"HKLM\\Software\\Locked\" /f", &out), 1);
  ASSERT_EQ(Reg("readonly \"HKLM\\Software\\Locked\" off"), 0);
  EXPECT_EQ(Reg("add \"HKLM\\Software\\Locked\" /v b /d 2"), 0);
  EXPECT_EQ(Reg("readonly \"HKLM\\Software\\Missing\" on"), 1);
}

TEST(RegCommand, ExportWritesWindowsFormat) {
  TempMachine machine;
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Export", 0, KEY_ALL_ACCESS, key, nullptr),
            (LONG)ERROR_SUCCESS);
  // Writes through the API, which allows a type number without a name and a quote or line break
  // without shell quoting. A failed assertion in here leaves the lambda, not the test.
  auto set = [&](const std::string& name, DWORD type, const std::vector<uint8_t>& data) {
    ASSERT_EQ(RegSetValueEx(key, name, type, data.data(), static_cast<DWORD>(data.size())),
              (LONG)ERROR_SUCCESS);
  };
  set("Path", REG_SZ, ToUtf16LeBytes("C:\\a \"b\"", true));
  set("", REG_SZ, ToUtf16LeBytes("top", true));
  set("Start", REG_DWORD, {0x0A, 0, 0, 0});
  // Fifty bytes are enough to force line wrapping in the export. The first line takes 22 of them
  // after the value's name, the next 25 and the last 3; both wrapped lines come to 78 characters
  // with their backslash.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 50; ++i) bytes.push_back(static_cast<uint8_t>(i));
  set("Blob", REG_BINARY, bytes);
  set("Aliases", REG_MULTI_SZ, MakeMultiString({"a", "b"}));
  set("Odd", 0x1F, {0xFF});
  set("Line\"break", REG_SZ, ToUtf16LeBytes("x\r\ny", true));
  HKEY sub = 0;
  ASSERT_EQ(RegCreateKeyEx(key, "Sub", 0, KEY_ALL_ACCESS, sub, nullptr), (LONG)ERROR_SUCCESS);

  std::string file = machine.dir() + "/out.reg";
  ASSERT_EQ(Reg("export \"HKLM\\SOFTWARE\\Export\" '" + file + "'"), 0);
  // Compares the whole file, so order, line ends and byte order mark all count. Strings have
  // backslashes and quotes escaped. The multi-string a, b takes ten bytes: two for each letter,
  // two for the NUL after each, and two for the NUL that ends the list.
  EXPECT_EQ(
      ReadTextFile(file),
      Utf16File(
          "Windows Registry Editor Version 5.00\r\n"
          "\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Export]\r\n"
          "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
          "@=\"top\"\r\n"
          "\"Start\"=dword:0000000a\r\n"
          "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
          "  16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,\\\r\n"
          "  2f,30,31\r\n"
          "\"Aliases\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
          "\"Odd\"=hex(1f):ff\r\n"
          // A line break in a string would split the line: written as bytes instead.
          "\"Line\\\"break\"=hex(1):78,00,0d,00,0a,00,79,00,00,00\r\n"
          "\r\n"
          "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Export\\Sub]\r\n"
          "\r\n"));
  std::string out;
  // An existing file is kept unless /y is given; the next line repeats the export with it.
  EXPECT_EQ(Reg("export \"HKLM\\SOFTWARE\\Export\" '" + file + "'", &out), 1) << "exists, no /y";
  EXPECT_EQ(Reg("export \"HKLM\\SOFTWARE\\Export\" '" + file + "' /y"), 0);
  EXPECT_EQ(Reg("export \"HKLM\\SOFTWARE\\Nothing\" '" + machine.dir() + "/none.reg'"), 1);
}

TEST(RegCommand, ExportThenImportIntoAFreshImageGivesTheSameBytes) {
  // Declared outside the block because they have to outlive the first image: the second part
  // compares a different TempMachine with them.
  Snapshot original;
  std::string exported;
  {
    TempMachine first;
    HKEY key = 0;
    // Creates the deepest key along with its parents and gives it no values; the handle is then
    // replaced by one for Trip itself, where the values go.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trip\\Deeper\\Still", 0, KEY_ALL_ACCESS,
                             key, nullptr),
              (LONG)ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trip", 0, KEY_ALL_ACCESS, key, nullptr),
              (LONG)ERROR_SUCCESS);
    std::vector<uint8_t> blob(300);
    // The cast keeps the low byte, so the pattern wraps: index 37 gives 259, stored as 3.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
    // Besides ordinary values, these are ones an export could easily tidy up by mistake: a string
    // without its NUL, a DWORD of two bytes, a binary value of no bytes, and a type number without
    // a name. The import must bring back the exact bytes and type of each.
    struct Case {
      std::string name;
      DWORD type;
      std::vector<uint8_t> data;
    } cases[] = {
        {"Text \xC3\xA9 \\ \"", REG_SZ,
         ToUtf16LeBytes("C:\\Program Files\\\xE2\x82\xAC \"x\"", true)},
        {"Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
        {"Blob", REG_BINARY, blob},
        {"Aliases", REG_MULTI_SZ, MakeMultiString({"lsarpc", "samr", "\xC3\xA9t\xC3\xA9"})},
        {"", REG_EXPAND_SZ, ToUtf16LeBytes("%SystemRoot%", true)},
        {"Unterminated", REG_SZ, {'a', 0}},
        {"Short dword", REG_DWORD, {1, 2}},
        {"Empty", REG_BINARY, {}},
        {"Big type", 0x12345678, {1}},
    };
    for (const Case& c : cases)
      ASSERT_EQ(
          RegSetValueEx(key, c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
          (LONG)ERROR_SUCCESS)
          << c.name;
    Collect(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trip", original);
    // Makes sure that no value was lost before the comparison starts, as two equal but incomplete
    // snapshots would prove nothing.
    ASSERT_EQ(original.size(), std::size(cases));
    ASSERT_EQ(Reg("export \"HKLM\\SOFTWARE\\Trip\" '" + first.dir() + "/trip.reg'"), 0);
    exported = ReadTextFile(first.dir() + "/trip.reg");
  }
  TempMachine second;
  WriteTextFile(second.dir() + "/trip.reg", exported);
  std::string out;
  ASSERT_EQ(Reg("import '" + second.dir() + "/trip.reg'", &out), 0) << out;
  Snapshot imported;
  Collect(HKEY_LOCAL_MACHINE, "SOFTWARE\\Trip", imported);
  EXPECT_EQ(imported, original);
  // Deeper\Still has no values and so is in neither snapshot; it has to be asked for by name.
  EXPECT_TRUE(KeyExists("SOFTWARE\\Trip\\Deeper\\Still"));
  // Exporting the imported copy must give the same file, which also covers the order of values
  // that the sorted snapshots hide.
  ASSERT_EQ(Reg("export \"HKLM\\SOFTWARE\\Trip\" '" + second.dir() + "/again.reg'"), 0);
  EXPECT_EQ(ReadTextFile(second.dir() + "/again.reg"), exported);
}

TEST(RegCommand, MalformedFileIsRefusedWithItsLineAndChangesNothing) {
  TempMachine machine;
  const std::string good =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Imported]\r\n"
      "\"a\"=\"b\"\r\n";
  // The line is the one the message must name. In a value continued over several lines it is the
  // line at fault: "0x3" stands two below the start at 5, hence 7. A backslash with nothing after
  // it is reported at 5. In the second entry the value comes before any key.
  struct Case {
    std::string text;
    int line;
  } cases[] = {
      {"REGEDIT5\r\n", 1},
      {"Windows Registry Editor Version 5.00\r\n\"a\"=\"b\"\r\n", 2},
      {good + "\"c\"=dword:1234567890\r\n", 5},
      {good + "\"c\"=dword:\r\n", 5},
      {good + "\"c\"=hex:01,zz\r\n", 5},
      {good + "\"c\"=hex:01,,02\r\n", 5},
      {good + "\"c\"=hex(7:01\r\n", 5},
      {good + "\"c\"=hex:01,\\\r\n  02,\\\r\n  0x3\r\n", 7},
      {good + "\"c\"=hex:01,\\\r\n", 5},
      {good + "\"c\"=\"unterminated\r\n", 5},
      {good + "\"c\"=\"bad \\n escape\"\r\n", 5},
      {good + "\"c\"=\"b\" tail\r\n", 5},
      {good + "\"c\"\r\n", 5},
      {good + "c=\"d\"\r\n", 5},
      {good + "[HKEY_NOWHERE\\X]\r\n", 5},
      {good + "[HKEY_LOCAL_MACHINE\\X\r\n", 5},
      {good + "[-HKEY_LOCAL_MACHINE]\r\n", 5},
  };
  std::string file = machine.dir() + "/bad.reg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The same text is tried as UTF-16 and as plain bytes, and the line number must be the same
    // for both.
    for (bool utf16 : {true, false}) {
      WriteTextFile(file, utf16 ? Utf16File(c.text) : c.text);
      std::string out;
      EXPECT_EQ(Reg("import '" + file + "'", &out), 1);
      EXPECT_NE(out.find("ERROR: " + file + ": line " + std::to_string(c.line) + ": "),
                std::string::npos)
          << out;
      EXPECT_FALSE(KeyExists("SOFTWARE\\Imported"));
    }
  }

  // A well-formed file that meets a read-only key halfway lands not at all either.
  ASSERT_EQ(Reg("add \"HKLM\\SOFTWARE\\Locked\""), 0);
  ASSERT_EQ(Reg("readonly \"HKLM\\SOFTWARE\\Locked\" on"), 0);
  WriteTextFile(
      file,
      Utf16File(good + "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked]\r\n\"x\"=dword:00000001\r\n"));
  std::string out;
  EXPECT_EQ(Reg("import '" + file + "'", &out), 1);
  EXPECT_NE(out.find("line 6: HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked: Access is denied."),
            std::string::npos)
      << out;
  // Imported comes before the locked key in the file, and still must not be there afterwards.
  EXPECT_FALSE(KeyExists("SOFTWARE\\Imported"));
}

TEST(RegCommand, ImportReadsEightBitTextRegedit4AndDeletions) {
  TempMachine machine;
  ASSERT_EQ(Reg("add \"HKLM\\SOFTWARE\\Old\" /v gone /d 1"), 0);
  ASSERT_EQ(Reg("add \"HKLM\\SOFTWARE\\Old\\Sub\""), 0);
  ASSERT_EQ(Reg("add \"HKLM\\SOFTWARE\\Keep\" /v gone /d 1"), 0);
  std::string file = machine.dir() + "/in.reg";
  // Latin-1 "é" and REGEDIT4's 8-bit multi-string, which lands as UTF-16LE.
  WriteTextFile(file,
                "REGEDIT4\n"
                "\n"
                "; a comment\n"
                "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n"
                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep]\n"
                "\"gone\"=-\n"
                "\"caf\xE9\"=\"cr\xE8me\"\n"
                "\"list\"=hex(7):61,00,62,00,00\n");
  // The file was written without Utf16File, so it has no byte order mark, and its lines end in a
  // bare newline.
  std::string out;
  ASSERT_EQ(Reg("import '" + file + "'", &out), 0) << out;
  // The deletion line has to remove Old together with its value and its subkey.
  EXPECT_FALSE(KeyExists("SOFTWARE\\Old"));
  Snapshot values;
  Collect(HKEY_LOCAL_MACHINE, "SOFTWARE\\Keep", values);
  // Names are expected in UTF-8, so the single byte E9 of the file becomes C3 A9. The five bytes
  // given for the list are one per character and grow to ten as UTF-16.
  Snapshot expected = {
      {"SOFTWARE\\Keep\\caf\xC3\xA9", {REG_SZ, ToUtf16LeBytes("cr\xC3\xA8me", true)}},
      {"SOFTWARE\\Keep\\list", {REG_MULTI_SZ, MakeMultiString({"a", "b"})}},
  };
  // Comparing the whole map also proves that "gone" was removed from Keep, while the key itself
  // stayed.
  EXPECT_EQ(values, expected);
}

}  // namespace
