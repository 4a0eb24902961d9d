#include "core/package.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/install_exception.h"
#include "core/package_layout.h"
#include "core/signature.h"
#include "core/verification_memo.h"
#include "platform/text.h"
#include "testing/temp_machine.h"
#include "testing/windows_program.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Does no bounds check: the caller must know that four bytes exist at the offset.
uint32_t Le32(const Bytes& b, size_t at) { return package_layout::ReadLe32(b.data() + at); }

// Without a terminator, so that size() equals the name length field of a record, which does not
// count the terminator either.
Bytes Utf16(const std::string& text) { return platform::ToUtf16LeBytes(text, false); }

// Holds copies, because the data pointer given to OnRecord is valid only during that call.
struct Delivered {
  std::string path;
  std::string data;
};

// Overrides OnRecord alone. Mapped records reach it through the default OnMappedRecord, and
// records of kLargeRecord bytes or more come here too because CopiesLargeRecords stays false.
class RecordingHandler : public IPackageRecordHandler {
 public:
  bool OnRecord(const char16_t* targetPath, const uint8_t* data, uint32_t size) override {
    records.push_back({platform::Utf16ToUtf8(targetPath), std::string(data, data + size)});
    return true;
  }
  std::vector<Delivered> records;
};

size_t CountMagic(const Bytes& file) {
  size_t count = 0;
  // Adding 16 to i, instead of subtracting it from the size, keeps the unsigned comparison right
  // for files shorter than the magic.
  for (size_t i = 0; i + 16 <= file.size(); ++i)
    if (std::memcmp(file.data() + i, package_layout::kMagic, 16) == 0) ++count;
  return count;
}

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = machine_.dir() + "/work";
    fs::create_directories(dir_ + "/keys");
    Bytes privateBlob, publicBlob;
    // 512 bits give a signature of 64 bytes, the number that the size and offset calculations in
    // the tests use.
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    WriteBytes(Keys() + "/private_key", privateBlob);
    WriteBytes(Keys() + "/public_key", publicBlob);
    program_ = Bytes(1000);
    // The multiplier 7 is odd, so the values repeat only after 256 bytes and a copy shifted by a
    // few bytes does not compare equal. The program starts with 1, 8, 15 and so has no Windows
    // program header, which also means no certificate table.
    for (size_t i = 0; i < program_.size(); ++i) program_[i] = static_cast<uint8_t>(i * 7 + 1);
    WriteBytes(Path("program.exe"), program_);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Keys() const { return dir_ + "/keys"; }

  std::string Source(const std::string& name, const std::string& content) {
    WriteBytes(Path(name), Text(content));
    return Path(name);
  }

  // Writes out from source with the given records: {folder, name, content, os code}.
  struct Entry {
    std::string folder, name, content;
    uint32_t osCode;
  };
  // Runs the whole writing sequence: CopyProgramPart has to come first and Finish last. The setup
  // script, if there is one, becomes the last record; an empty string means that no script is
  // added and the scripts flag is left alone. The public key folder is empty because nothing here
  // looks at the source's own verification.
  void Build(const std::string& source, const std::string& out, const std::vector<Entry>& entries,
             const std::string& setupScript = "") {
    CSetupPackage package(source, "", Keys());
    package.CopyProgramPart(out);
    // Numbers the source files src0, src1 and so on within one call. A later Build overwrites
    // them, which does no harm since their bytes are already in the finished package.
    int n = 0;
    for (const Entry& e : entries)
      EXPECT_TRUE(package.AddFileRecord(e.folder, e.name, Source("src" + std::to_string(n++), e.content),
                                        e.osCode));
    if (!setupScript.empty()) package.AddSetupScript(Source("setup.txt", setupScript));
    package.Finish();
  }

  testing_support::TempMachine machine_;
  std::string dir_;
  Bytes program_;
};

TEST_F(PackageTest, WritesTheLayoutFieldByField) {
  const std::string out = Path("setup.exe");
  Build(Path("program.exe"), out,
        {{"$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7", "GlavenUI.exe", "abc", 3},
         {"C:\\target\\", "b.txt", "xy", 1}},
        "[SETUP]");
  const Bytes file = ReadBytes(out);

  ASSERT_GT(file.size(), program_.size());
  EXPECT_TRUE(std::equal(program_.begin(), program_.end(), file.begin()));
  size_t at = program_.size();  // the first record starts right after the program part
  // Checks one record at the current offset and moves the offset past it, so the calls must follow
  // file order. A record takes 12 header bytes, the name, 2 terminator bytes and the data. For the
  // second record the path has 16 UTF-16 units, so it takes 14 + 32 + 2 = 48 bytes.
  auto expectRecord = [&](uint32_t os, const std::string& path, const std::string& data) {
    SCOPED_TRACE(path);
    Bytes name = Utf16(path);
    EXPECT_EQ(Le32(file, at), os);
    EXPECT_EQ(Le32(file, at + 4), data.size());
    EXPECT_EQ(Le32(file, at + 8), name.size());
    EXPECT_TRUE(std::equal(name.begin(), name.end(), file.begin() + at + 12));
    EXPECT_EQ(file[at + 12 + name.size()], 0);
    EXPECT_EQ(file[at + 13 + name.size()], 0);
    EXPECT_EQ(std::string(file.begin() + at + 14 + name.size(), file.begin() + at + 14 + name.size() + data.size()),
              data);
    at += 14 + name.size() + data.size();
  };
  expectRecord(3, "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe", "abc");
  expectRecord(1, "C:\\target\\\\b.txt", "xy");  // both backslashes counted
  expectRecord(3,
               "$(CSIDL_APPDATA)\\VorantisInstaller\\Installer_54C18934-C553-4d7b-A630-D2CE60035D2B",
               "[SETUP]");
  // End record: data size 0, name length 2, 14 bytes in all.
  EXPECT_EQ(Le32(file, at + 4), 0u);
  EXPECT_EQ(Le32(file, at + 8), 2u);
  at += 14;
  EXPECT_EQ(std::memcmp(file.data() + at, package_layout::kMagic, 16), 0);
  EXPECT_EQ(Le32(file, at + 16), program_.size());
  EXPECT_EQ(file[at + 20], 1);  // scripts flag
  EXPECT_EQ(file[at + 21], 0);  // second flag
  at += 24;
  // A 512-bit key: 64 signature bytes, then 40 00 00 00.
  EXPECT_EQ(file.size(), at + 64 + 4);
  EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x40, 0, 0, 0}));

  // Reads the same file back through the class, with the public half of the key pair that signed
  // it.
  CSetupPackage reader(out, Keys(), "");
  EXPECT_TRUE(reader.m_bPackagePresent);
  EXPECT_TRUE(reader.m_bSignatureValid);
  EXPECT_TRUE(reader.m_bScriptsAdded);
  EXPECT_EQ(reader.m_nProgramLength, program_.size());
  EXPECT_EQ(reader.GetSignatureLength(), 64u);
  RecordingHandler handler;  // the image is Windows XP: every record is delivered
  reader.EnumerateRecords(&handler);
  ASSERT_EQ(handler.records.size(), 3u);
  EXPECT_EQ(handler.records[0].path, "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7\\GlavenUI.exe");
  EXPECT_EQ(handler.records[1].data, "xy");
  EXPECT_EQ(handler.records[2].data, "[SETUP]");
}

TEST_F(PackageTest, FilesWithoutATrailerCarryNoPackage) {
  Bytes trailerLike(40, 0);
  // With a signature length of 4 the trailer head would start at 40 - 4 - 4 - 24 = 8, just where
  // the magic is put. The length field alone therefore makes this file carry no package.
  std::memcpy(trailerLike.data() + 8, package_layout::kMagic, 16);
  trailerLike[39] = 0x10;  // S = 0x10000000: far more than the file holds
  const struct {
    const char* name;
    Bytes content;
  } cases[] = {
      {"empty", {}},
      {"three bytes", {1, 2, 3}},
      {"last four bytes zero", Bytes(100, 0)},  // S = 0, the bytes before are no magic
      {"signature longer than the file", trailerLike},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("plain.exe"), c.content);
    CSetupPackage package(Path("plain.exe"), Keys(), "");
    EXPECT_FALSE(package.m_bPackagePresent);
    EXPECT_FALSE(package.m_bSignatureValid);
    // Without a trailer the whole file counts as the program, which is what lets a plain program
    // serve as the source of a new package.
    EXPECT_EQ(package.m_nProgramLength, c.content.size());
    // A null handler asks only for a check of the list, but a source without a package has no list
    // to check and throws all the same.
    EXPECT_THROW(package.EnumerateRecords(nullptr), CInstallException);
  }
}

TEST_F(PackageTest, SignedProgramWithoutRecordsDeliversNothing) {
  const std::string out = Path("signed.exe");
  Build(Path("program.exe"), out, {});
  // The end record is written even when there are no records: 1000 + 14 + 24 + 64 + 4 = 1106
  // bytes.
  EXPECT_EQ(fs::file_size(out), program_.size() + 14 + 24 + 64 + 4);
  CSetupPackage reader(out, Keys(), "");
  EXPECT_TRUE(reader.m_bPackagePresent);
  EXPECT_TRUE(reader.m_bSignatureValid);
  EXPECT_FALSE(reader.m_bScriptsAdded);
  RecordingHandler handler;
  reader.EnumerateRecords(&handler);
  EXPECT_TRUE(handler.records.empty());
}

TEST_F(PackageTest, ResigningKeepsOneTrailerAndCarriesTheFlagsOver) {
  const std::string first = Path("first.exe");
  Build(Path("program.exe"), first, {{"C:\\a", "b.dll", "old record", 3}}, "script");
  // No writer sets the second flag; a source that has one keeps it.
  Bytes bytes = ReadBytes(first);
  // Counts back from the end over the length field, the signature and the trailer head, then 21
  // bytes into the head to the second flag. Going from the end makes the offset independent of the
  // records' sizes.
  bytes[bytes.size() - 4 - 64 - 24 + 21] = 7;
  WriteBytes(first, bytes);

  const std::string second = Path("second.exe");
  // The source is itself a package here. Only the 1000 bytes named by its trailer's program length
  // are to be copied; a copy of the whole file would leave two magics in the result and break the
  // size check below.
  Build(first, second, {});
  const Bytes resigned = ReadBytes(second);
  EXPECT_EQ(CountMagic(resigned), 1u);
  EXPECT_EQ(resigned.size(), program_.size() + 14 + 24 + 64 + 4);
  EXPECT_TRUE(std::equal(program_.begin(), program_.end(), resigned.begin()));
  CSetupPackage reader(second, Keys(), "");
  EXPECT_TRUE(reader.m_bSignatureValid);
  // No script was passed to the second Build, so this flag can only come from the first file's
  // trailer, although the script's record itself is gone.
  EXPECT_TRUE(reader.m_bScriptsAdded);
  EXPECT_EQ(reader.GetSecondFlag(), 7);
  EXPECT_TRUE(reader.ReadRecordList().empty());  // the old package's records are dropped
}

// The installer opens its own package at start-up and in each pass; its first pass may write
// the public key. Only a check of the very same key, signature and program bytes is answered
// without another digest.
TEST_F(PackageTest, OpensAgainWithoutAnotherDigestOnlyWhenNothingChanged) {
  Bytes otherPrivate, otherPublic;
  ASSERT_TRUE(GenerateKeyBlobs(512, otherPrivate, otherPublic));
  const Bytes signingPublic = ReadBytes(Keys() + "/public_key");
  const std::string verifyKeys = Path("verify");
  fs::create_directories(verifyKeys);
  const std::string out = Path("memo.exe");
  auto patch = [&](size_t at, uint8_t bits) {
    Bytes bytes = ReadBytes(out);
    bytes[at] ^= bits;
    WriteBytes(out, bytes);
  };
  const size_t recordByte = program_.size() + 12 + 2 * 6 + 2;  // the data of record C:\a\b
  const struct {
    const char* name;
    Bytes keyFirst;  // empty: no public_key at the first open
    std::function<void()> change;
    bool validAfter;
    uint64_t digestsAfter;
  } cases[] = {
      {"nothing changed", signingPublic, [] {}, true, 0},
      {"the same key written again", signingPublic,
       [&] { WriteBytes(verifyKeys + "/public_key", signingPublic); }, true, 0},
      {"the key written by the first pass", {},
       [&] { WriteBytes(verifyKeys + "/public_key", signingPublic); }, true, 1},
      {"another key written", signingPublic,
       [&] { WriteBytes(verifyKeys + "/public_key", otherPublic); }, false, 1},
      {"the other key replaced by the signing key", otherPublic,
       [&] { WriteBytes(verifyKeys + "/public_key", signingPublic); }, true, 1},
      {"a program byte changed in place", signingPublic, [&] { patch(500, 0x10); }, false, 1},
      {"a signature byte changed", signingPublic, [&] { patch(fs::file_size(out) - 10, 1); }, false, 1},
      {"a record byte changed (not signed)", signingPublic, [&] { patch(recordByte, 1); }, true, 0},
  };
  uint8_t variant = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Program bytes of their own: no case meets the check another case left behind.
    program_[0] = ++variant;
    WriteBytes(Path("program.exe"), program_);
    Build(Path("program.exe"), out, {{"C:\\a", "b", "data", 3}});
    fs::remove(verifyKeys + "/public_key");
    if (!c.keyFirst.empty()) WriteBytes(verifyKeys + "/public_key", c.keyFirst);
    {
      CSetupPackage first(out, verifyKeys, "");
      EXPECT_EQ(first.m_bSignatureValid, c.keyFirst == signingPublic);
    }
    c.change();
    const uint64_t before = FullVerificationCount();
    for (int pass = 0; pass < 2; ++pass) {
      CSetupPackage again(out, verifyKeys, "");
      EXPECT_EQ(again.m_bSignatureValid, c.validAfter);
    }
    // The second of the two opens never computes a digest when the first found it valid.
    EXPECT_EQ(FullVerificationCount() - before, c.validAfter ? c.digestsAfter : 2 * c.digestsAfter);
  }
}

// Each case needs a machine of its own with another system version, so this test does without the
// fixture and makes its own keys. A record is delivered when its code equals the running system's
// type or is 3, and the survivors keep their file order.
TEST(PackageOsFilterTest, DeliversRecordsMeantForTheRunningSystem) {
  const struct {
    const char* os;
    std::vector<std::string> delivered;
  } cases[] = {
      {"5.0", {"w2k", "same:w2k", "any"}},
      {"5.1", {"xp", "same:xp", "any"}},
      {"5.2", {"any"}},
      {"6.1", {"any"}},   // code 3 is also the OS type of later NT systems
      {"win9x", {"any"}},
      {"unavailable", {"any"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os);
    testing_support::TempMachine machine(c.os);
    const std::string dir = machine.dir();
    Bytes privateBlob, publicBlob;
    ASSERT_TRUE(GenerateKeyBlobs(512, privateBlob, publicBlob));
    WriteBytes(dir + "/private_key", privateBlob);
    // Starts like a Windows program but is far too short for a program header; it still has to be
    // accepted as a source without a certificate table.
    WriteBytes(dir + "/program.exe", Text("MZ program"));
    const struct {
      const char* name;
      uint32_t os;
    } sources[] = {{"w2k", 0}, {"xp", 1}, {"same:w2k", 0}, {"same:xp", 1}, {"any", 3}};
    {
      CSetupPackage writer(dir + "/program.exe", "", dir);
      writer.CopyProgramPart(dir + "/setup.exe");
      for (const auto& s : sources) {
        // The content is the source's name, so the delivered data tells which of two records with
        // the same target path was chosen. The file is rewritten before each AddFileRecord, which
        // therefore has to take the bytes during the call.
        WriteBytes(dir + "/data", Text(s.name));
        // The two "same" records share one target path.
        std::string name = std::string(s.name).rfind("same", 0) == 0 ? "same.dll" : s.name;
        writer.AddFileRecord("$(CSIDL_SYSTEM)", name, dir + "/data", s.os);
      }
      writer.Finish();
    }
    CSetupPackage reader(dir + "/setup.exe", "", "");
    RecordingHandler handler;
    reader.EnumerateRecords(&handler);
    std::vector<std::string> got;
    for (const Delivered& d : handler.records) got.push_back(d.data);
    EXPECT_EQ(got, c.delivered);
  }
}

TEST_F(PackageTest, DeliversEveryRecordsBytesWhateverItsSize) {
  // Small records come from shared reads, large ones from mappings; a foreign record between
  // them must not shift what the next ones see.
  const struct {
    size_t size;
    uint32_t os;
  } sizes[] = {{10, 1}, {300 * 1024, 3}, {5, 0}, {200 * 1024, 3}, {200 * 1024, 3}, {200 * 1024, 3},
               {200 * 1024, 3}, {200 * 1024, 3}, {200 * 1024, 3}, {1, 3}, {3 * 1024 * 1024 + 1, 3}, {7, 3},
               // past the window in which the record list is read
               {17 * 1024 * 1024, 3}, {9, 3}};
  std::vector<Entry> entries;
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string content(sizes[i].size, '\0');
    // The first letter depends on the record's index, so neighbours of equal size still differ:
    // record 3 starts with 'v' and record 4 with 'c'. A record delivered twice, swapped or read
    // from a shifted offset then fails the comparison.
    for (size_t k = 0; k < content.size(); ++k) content[k] = static_cast<char>('a' + (i * 7 + k) % 26);
    entries.push_back({"C:\\d", "r" + std::to_string(i), content, sizes[i].os});
    if (sizes[i].os != 0) expected.push_back(content);  // the image is Windows XP
  }
  Build(Path("program.exe"), Path("setup.exe"), entries);
  CSetupPackage reader(Path("setup.exe"), "", "");
  RecordingHandler handler;
  reader.EnumerateRecords(&handler);
  std::vector<std::string> got;
  for (const Delivered& d : handler.records) got.push_back(d.data);
  // Compares inside EXPECT_TRUE so that a failure does not print many megabytes of content.
  EXPECT_TRUE(got == expected);

  // A handler that copies large records file to file gets them with the package file, in the
  // same order; a list read once serves any number of enumerations.
  class CopyingHandler : public RecordingHandler {
   public:
    bool CopiesLargeRecords() const override { return true; }
    bool OnLargeRecord(const char16_t* targetPath, platform::File& package, uint64_t dataOffset,
                       uint32_t size) override {
      EXPECT_GE(size, kLargeRecord);
      std::string data(size, '\0');
      size_t read = 0;
      EXPECT_TRUE(package.ReadAt(dataOffset, data.data(), size, read));
      // Keeps only the bytes really read, so a short read shows up as a difference from the
      // expected content instead of as trailing zeros.
      records.push_back({platform::Utf16ToUtf8(targetPath), data.substr(0, read)});
      ++large;
      return true;
    }
    int large = 0;
  };
  const std::vector<PackageRecord> list = reader.ReadRecordList();
  // The second pass uses the same list and the same reader, which shows that an enumeration uses
  // up neither of them.
  for (int pass = 0; pass < 2; ++pass) {
    CopyingHandler copying;
    reader.EnumerateRecords(copying, list);
    got.clear();
    for (const Delivered& d : copying.records) got.push_back(d.data);
    EXPECT_TRUE(got == expected);
    // Only the records of 3 MiB + 1 and 17 MiB reach kLargeRecord; the ones of 200 and 300 KiB
    // still come through OnRecord.
    EXPECT_EQ(copying.large, 2);
  }
}

// A damaged record list with an intact trailer: refused before any handler call, naming the
// record and its offset.
TEST_F(PackageTest, RefusesADamagedRecordListBeforeHandingOutAnything) {
  const std::string good = Path("good.exe");
  Build(Path("program.exe"), good, {{"C:\\a", "one.txt", "first", 3}, {"C:\\a", "two.txt", "second", 3}});
  const Bytes original = ReadBytes(good);
  const size_t first = program_.size();
  // Both paths have 12 units, or 24 bytes. Record 2 starts at 1000 + 14 + 24 + 5 = 1043, the end
  // record at 1043 + 14 + 24 + 6 = 1087, and the trailer head at 1087 + 14 = 1101.
  const size_t second = first + 14 + Utf16("C:\\a\\one.txt").size() + 5;
  const size_t end = second + 14 + Utf16("C:\\a\\two.txt").size() + 6;
  const size_t trailer = end + 14;
  const size_t programLengthField = trailer + 16;

  auto put32 = [](Bytes& b, size_t at, uint32_t v) { package_layout::WriteLe32(b.data() + at, v); };
  // Each change breaks one rule of the list. Cutting two bytes from record 2's header shifts its
  // fields, so the data size reads as 0x00180000. A name length of 21 cannot be whole UTF-16
  // units. Data of 1000 bytes would end at 2081, past the trailer at 1101. Size 0 marks an end
  // record, but the name length is 24 and not 2. The missing terminator is the high byte at 1037.
  // The end record itself counts as record 3 and must touch the trailer.
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string expected;  // part of the message
  } cases[] = {
      {"two bytes cut from a header", [&](Bytes& b) { b.erase(b.begin() + second + 4, b.begin() + second + 6); },
       "record 2 at offset " + std::to_string(second)},
      {"odd name length", [&](Bytes& b) { put32(b, second + 8, 21); }, "record 2 at offset " + std::to_string(second)},
      {"zero name length", [&](Bytes& b) { put32(b, first + 8, 0); }, "record 1 at offset " + std::to_string(first)},
      {"huge name length", [&](Bytes& b) { put32(b, first + 8, 0x7FFFFFFE); }, "record 1 at offset " + std::to_string(first)},
      {"data past the trailer", [&](Bytes& b) { put32(b, second + 4, 1000); }, "record 2 at offset " + std::to_string(second)},
      {"size 0 before the end", [&](Bytes& b) { put32(b, second + 4, 0); }, "record 2 at offset " + std::to_string(second)},
      {"missing terminator", [&](Bytes& b) { b[second - 5 - 1] = 'x'; }, "record 1 at offset " + std::to_string(first)},
      {"bytes between end record and trailer", [&](Bytes& b) { b.insert(b.begin() + trailer, 3, 0); },
       "record 3 at offset " + std::to_string(end)},
      {"program length inside the program", [&](Bytes& b) { put32(b, programLengthField, 10); },
       "record 1 at offset 10"},
      {"program length one byte off", [&](Bytes& b) { put32(b, programLengthField, first + 1); },
       "record 1 at offset " + std::to_string(first + 1)},
      {"program length past the records", [&](Bytes& b) { put32(b, programLengthField, 0x10000000); },
       "program length 268435456"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the intact bytes each time, so the damages do not add up.
    Bytes damaged = original;
    c.damage(damaged);
    const std::string path = Path("damaged.exe");
    WriteBytes(path, damaged);
    CSetupPackage reader(path, "", "");
    // The trailer is found from the end of the file, so damage before it leaves the package
    // present and the refusal has to come from the check of the list.
    ASSERT_TRUE(reader.m_bPackagePresent);
    RecordingHandler handler;
    try {
      reader.EnumerateRecords(&handler);
      ADD_FAILURE() << "accepted";
    } catch (const CInstallException& e) {
      EXPECT_NE(e.GetText().find(c.expected), std::string::npos) << e.GetText();
      EXPECT_NE(e.GetText().find(path), std::string::npos) << e.GetText();
    }
    // The first record is intact in several cases, so this fails if records are handed out while
    // the list is still being checked.
    EXPECT_TRUE(handler.records.empty());
  }
}

TEST_F(PackageTest, RefusesSourcesTheFormatCannotHold) {
  CSetupPackage writer(Path("program.exe"), "", Keys());
  writer.CopyProgramPart(Path("setup.exe"));

  const std::string empty = Source("empty.dat", "");
  const std::string huge = Path("huge.dat");
  { std::ofstream(huge, std::ios::binary); }
  // The size is 4294967296, one more than a 32-bit field can hold. The file has to exist and be
  // closed before it can be resized, hence the empty stream above.
  fs::resize_file(huge, 0x100000000ull);  // sparse: nothing is written
  const struct {
    std::string path;
    platform::DWORD code;
  } cases[] = {{empty, platform::ERROR_INVALID_DATA}, {huge, platform::ERROR_FILE_TOO_LARGE},
               {Path("missing.dat"), platform::ERROR_FILE_NOT_FOUND}};
  // All cases use the same writer: a refused source must not stop it from taking, and properly
  // judging, the next one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      writer.AddFileRecord("C:\\a", "b", c.path, 3);
      ADD_FAILURE() << "accepted";
    } catch (const CInstallException& e) {
      EXPECT_NE(e.GetText().find(c.path), std::string::npos) << e.GetText();
      EXPECT_EQ(e.GetErrorCode(), c.code);
    }
  }
  // Nothing of the refused records reached the output.
  EXPECT_EQ(fs::file_size(Path("setup.exe")), program_.size());

  // A program part that the 32-bit program length cannot describe.
  CSetupPackage hugeProgram(huge, "", Keys());
  // Opening a source of 4 GiB succeeds; the refusal comes only when its program part is to be
  // copied.
  EXPECT_THROW(hugeProgram.CopyProgramPart(Path("other.exe")), CInstallException);
}

TEST_F(PackageTest, ReportsFileAndSigningFailures) {
  try {
    // The constructor opens the source, so a missing file is reported before any other call.
    CSetupPackage missing(Path("missing.exe"), "", "");
    ADD_FAILURE() << "opened";
  } catch (const CInstallException& e) {
    EXPECT_EQ(e.GetErrorCode(), platform::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(e.GetText(), Path("missing.exe") + ": The system cannot find the file specified.");
  }

  CSetupPackage noKey(Path("program.exe"), "", Path("no-such-folder"));
  // Succeeds without a key, because the private key is not needed until Finish signs.
  noKey.CopyProgramPart(Path("setup.exe"));
  try {
    noKey.Finish();
    ADD_FAILURE() << "signed";
  } catch (const CInstallException& e) {
    EXPECT_EQ(e.GetText(), "Error while signing the package");
  }

  // Out of order is a bug of the caller: the program stops.
  CSetupPackage notStarted(Path("program.exe"), "", Keys());
  // EXPECT_DEATH runs the call in a child process, so the test itself goes on after the stop. The
  // output does not exist yet, because CopyProgramPart has not been called.
  EXPECT_DEATH(notStarted.AddFileRecord("C:\\a", "b", Path("program.exe"), 3),
               "AddFileRecord called out of order");
  CSetupPackage finished(Path("program.exe"), "", Keys());
  finished.CopyProgramPart(Path("twice.exe"));
  finished.Finish();
  EXPECT_DEATH(finished.Finish(), "Finish called out of order");

  // Writing the package over its own program part would destroy the program being copied.
  const Bytes before = ReadBytes(Path("program.exe"));
  CSetupPackage ontoItself(Path("program.exe"), "", Keys());
  try {
    ontoItself.CopyProgramPart(Path("program.exe"));
    ADD_FAILURE() << "copied onto itself";
  } catch (const CInstallException& e) {
    // The refusal has to come before the output is created, since creating it replaces the file
    // there, in this case the source still to be read.
    EXPECT_EQ(e.GetErrorCode(), platform::ERROR_SHARING_VIOLATION);
  }
  EXPECT_EQ(ReadBytes(Path("program.exe")), before);
}

// Code-signing as the signing tools do it: zero bytes up to a multiple of 8, the certificate
// table (a certificate's header, then its bytes), the header's entry pointing at it and the
// checksum rewritten (its value does not matter here).
Bytes CodeSign(Bytes file, uint32_t certificateBytes = 1400) {
  while (file.size() % 8 != 0) file.push_back(0);
  const uint32_t offset = static_cast<uint32_t>(file.size());
  // The length counts the 8 header bytes as well: 1400 gives 1408, a multiple of 8, so the table
  // ends exactly where the file does.
  const uint32_t size = 8 + certificateBytes;
  Bytes table(size, 0x5A);
  package_layout::WriteLe32(table.data(), size);
  table[4] = 0x00, table[5] = 0x02, table[6] = 0x02, table[7] = 0x00;  // revision 2, PKCS #7
  file.insert(file.end(), table.begin(), table.end());
  // Writes into the header at fixed offsets without a check, so the file must begin with a Windows
  // program laid out like the one from MinimalWindowsProgram.
  package_layout::WriteLe32(file.data() + testing_support::kWindowsProgramCertificateEntryOffset, offset);
  package_layout::WriteLe32(file.data() + testing_support::kWindowsProgramCertificateEntryOffset + 4, size);
  package_layout::WriteLe32(file.data() + testing_support::kWindowsProgramChecksumOffset, 0x12345678);
  return file;
}

// Adds a stub of 1024 bytes with a real Windows program header, which the fixture's patterned
// program lacks, so that a certificate table can be entered in it.
class CodeSignedPackageTest : public PackageTest {
 protected:
  void SetUp() override {
    // Has to run first: it creates the work folder and sets dir_, which Path uses.
    PackageTest::SetUp();
    WriteBytes(Path("stub.exe"), testing_support::MinimalWindowsProgram());
  }
  // An installer of the Windows program with one record of the given content.
  Bytes Installer(const std::string& content = "hello", const std::string& stub = "stub.exe") {
    // Each call overwrites built.exe, which is why callers work on the returned bytes.
    Build(Path(stub), Path("built.exe"), {{"C:\\a", "b.txt", content, 3}});
    return ReadBytes(Path("built.exe"));
  }
  // The entry is two 32-bit fields, the table's offset and then its size. Nothing is checked, so
  // tests can enter values that no signing tool would write.
  static void SetEntry(Bytes& file, uint32_t offset, uint32_t size) {
    package_layout::WriteLe32(file.data() + testing_support::kWindowsProgramCertificateEntryOffset, offset);
    package_layout::WriteLe32(file.data() + testing_support::kWindowsProgramCertificateEntryOffset + 4, size);
  }
};

TEST_F(CodeSignedPackageTest, FindsThePackageBeforeACertificateTableAtTheEnd) {
  // The package's own end decides how many zero bytes align the table: try every count.
  std::string content = "x";
  // The counter is not the padding itself. Each turn makes the package one byte longer, and eight
  // lengths in a row meet every remainder of 8. One 'x' gives 1165 bytes and 3 of padding; four
  // give 1168 and none.
  for (int padding = 0; padding < 8; ++padding, content += "x") {
    const Bytes built = Installer(content);
    const Bytes signedFile = CodeSign(built);
    SCOPED_TRACE(testing::Message() << (signedFile.size() - built.size() - 1408) << " bytes of padding");
    WriteBytes(Path("signed.exe"), signedFile);
    CSetupPackage reader(Path("signed.exe"), Keys(), "");
    ASSERT_TRUE(reader.m_bPackagePresent);
    EXPECT_EQ(reader.m_nProgramLength, 1024u);
    // The package's own last bytes are 40 00 00 00, so its end cannot be found just by dropping
    // zero bytes before the table.
    EXPECT_EQ(reader.GetPackageEnd(), built.size());
    // Rounds up to the next multiple of 8, for example 1165 to 1168.
    EXPECT_EQ(reader.GetCertificateTable().offset, (built.size() + 7) / 8 * 8);
    EXPECT_EQ(reader.GetCertificateTable().size, 1408u);
    EXPECT_TRUE(reader.GetCertificateTable().atEnd);
    // Signing rewrote the header's checksum and entry; the package's signature still holds.
    EXPECT_TRUE(reader.m_bSignatureValid);
    RecordingHandler handler;
    reader.EnumerateRecords(&handler);
    ASSERT_EQ(handler.records.size(), 1u);
    EXPECT_EQ(handler.records[0].data, content);
  }
}

TEST_F(CodeSignedPackageTest, TheSignatureStillCoversTheProgramAsItWasBuilt) {
  // A stub without a checksum, and one with a checksum that is not its own.
  Bytes noChecksum = testing_support::MinimalWindowsProgram();
  package_layout::WriteLe32(noChecksum.data() + testing_support::kWindowsProgramChecksumOffset, 0);
  WriteBytes(Path("nochecksum.exe"), noChecksum);
  Bytes wrongChecksum = noChecksum;
  package_layout::WriteLe32(wrongChecksum.data() + testing_support::kWindowsProgramChecksumOffset, 77);
  WriteBytes(Path("wrongchecksum.exe"), wrongChecksum);
  const Bytes signedFile = CodeSign(Installer());
  Bytes programChanged = signedFile;
  // Offset 0x200 is 512, inside the 1024 bytes that the signature covers.
  programChanged[0x200] ^= 1;  // the code
  Bytes recordChanged = signedFile;
  // The path takes 20 bytes, so this is offset 1058, the first data byte of the record. The
  // package's signature covers the program part only, so the result stays valid.
  recordChanged[1024 + 14 + Utf16("C:\\a\\b.txt").size()] ^= 1;
  const struct {
    const char* name;
    Bytes file;
    bool valid;
  } cases[] = {
      {"linker's checksum", signedFile, true},
      {"no checksum", CodeSign(Installer("hello", "nochecksum.exe")), true},
      {"a checksum of its own", CodeSign(Installer("hello", "wrongchecksum.exe")), false},
      {"a program byte changed", programChanged, false},
      {"a record byte changed", recordChanged, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(Path("case.exe"), c.file);
    CSetupPackage reader(Path("case.exe"), Keys(), "");
    ASSERT_TRUE(reader.m_bPackagePresent);
    EXPECT_EQ(reader.m_bSignatureValid, c.valid);
  }
}

TEST_F(CodeSignedPackageTest, AnyOtherCertificateTableEntryIsReadAsBeforeOrRefused) {
  const Bytes built = Installer();
  const Bytes signedFile = CodeSign(built);
  // The built file has 1169 bytes, so the table starts at 1176, and with its 1408 bytes the signed
  // file ends at 2584.
  const uint32_t table = static_cast<uint32_t>((built.size() + 7) / 8 * 8);
  const uint32_t size = static_cast<uint32_t>(signedFile.size() - table);
  auto withEntry = [](Bytes file, uint32_t offset, uint32_t length) {
    SetEntry(file, offset, length);
    return file;
  };
  Bytes followedByMore = signedFile;
  // With eight more bytes the table no longer ends the file, so it is reported but not looked
  // past. The trailer is then sought at the very end, where it is not.
  followedByMore.insert(followedByMore.end(), 8, 0);
  const Bytes truncated(signedFile.begin(), signedFile.end() - 100);
  const uint32_t end = static_cast<uint32_t>(signedFile.size());
  // This is where the entry lies in the program header, not where the table lies; the message
  // names the field that holds the bad values.
  const std::string entry = "the certificate table entry at offset " +
                            std::to_string(testing_support::kWindowsProgramCertificateEntryOffset);
  // Each refused entry breaks one rule and otherwise looks right. The misaligned one and the one
  // over the header still end at 2584. The sum 0xFFFFFFF8 + 0x10 is 4294967304, which would wrap
  // to 8 in 32 bits and seem to lie inside the file.
  const struct {
    const char* name;
    Bytes file;
    bool present;           // read as a file without a table would be
    uint32_t tableSize;     // as reported
    bool atEnd;
    std::string damage;     // part of the message when it is refused
  } cases[] = {
      {"inside the program part", withEntry(built, 0x200, 16), true, 16, false, ""},
      {"inside, not at the end", followedByMore, false, size, false, ""},
      {"size 0", withEntry(built, 0x200, 0), true, 0, false, ""},
      {"size 0 and no offset", withEntry(built, 0, 0), true, 0, false, ""},
      {"past the end (a download cut short)", truncated, false, 0, false,
       "runs to offset " + std::to_string(end) + ", past the end of the file (" +
           std::to_string(end - 100) + " bytes)"},
      {"misaligned", withEntry(signedFile, table + 1, size - 1), false, 0, false,
       "does not start on a multiple of 8"},
      {"offset and size past 32 bits", withEntry(signedFile, 0xFFFFFFF8u, 0x10), false, 0, false,
       "add up to 4294967304, past 4 GiB"},
      {"shorter than a certificate", withEntry(signedFile, end - 8, 4), false, 0, false,
       "shorter than the 8 bytes"},
      {"over the header", withEntry(signedFile, 8, end - 8), false, 0, false,
       "overlaps the program header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("case.exe");
    WriteBytes(path, c.file);
    if (!c.damage.empty()) {
      try {
        CSetupPackage reader(path, Keys(), "");
        ADD_FAILURE() << "accepted";
      } catch (const CInstallException& e) {
        // Looking for the text at position 0 only makes this a test of how the message starts.
        EXPECT_EQ(e.GetText().rfind("damaged package in " + path + ": " + entry, 0), 0u) << e.GetText();
        EXPECT_NE(e.GetText().find(c.damage), std::string::npos) << e.GetText();
      }
      continue;
    }
    CSetupPackage reader(path, Keys(), "");
    EXPECT_EQ(reader.m_bPackagePresent, c.present);
    // None of the accepted cases has a table at the end, so nothing is cut off and the package is
    // expected to end with the file.
    EXPECT_EQ(reader.GetPackageEnd(), c.file.size());
    EXPECT_EQ(reader.GetCertificateTable().size, c.tableSize);
    EXPECT_EQ(reader.GetCertificateTable().atEnd, c.atEnd);
    if (c.present) {
      EXPECT_EQ(reader.m_nProgramLength, 1024u);
      EXPECT_EQ(reader.ReadRecordList().size(), 1u);
    } else {
      // With no package found, the certificate table and everything before it count as program.
      EXPECT_EQ(reader.m_nProgramLength, c.file.size());
    }
  }
}

TEST_F(CodeSignedPackageTest, RefusesToBuildOnACodeSignedProgram) {
  // Signing the stub first, or building from a signed installer, can never give a valid code
  // signature: the package would come after the table, or the header names a table it lacks.
  WriteBytes(Path("signed-stub.exe"), CodeSign(testing_support::MinimalWindowsProgram()));
  WriteBytes(Path("signed-installer.exe"), CodeSign(Installer()));
  for (const char* name : {"signed-stub.exe", "signed-installer.exe"}) {
    SCOPED_TRACE(name);
    CSetupPackage writer(Path(name), "", Keys());
    try {
      writer.CopyProgramPart(Path("out.exe"));
      ADD_FAILURE() << "copied";
    } catch (const CInstallException& e) {
      EXPECT_NE(e.GetText().find(Path(name) + ": the program is code-signed"), std::string::npos) << e.GetText();
      EXPECT_NE(e.GetText().find("code-sign the finished installer instead"), std::string::npos);
    }
    // The header is judged before the output is created, so a refusal leaves no partial file
    // behind.
    EXPECT_FALSE(fs::exists(Path("out.exe")));
  }
}

TEST_F(PackageTest, ReportsCopyProgress) {
  std::vector<uint64_t> done;
  CSetupPackage writer(Path("program.exe"), "", Keys());
  // Has to be set before CopyProgramPart, which makes the calls. The total stays the full length
  // of the file being copied, while the first number grows.
  writer.SetProgressCallback([&](uint64_t d, uint64_t total) {
    EXPECT_EQ(total, program_.size());
    done.push_back(d);
  });
  writer.CopyProgramPart(Path("setup.exe"));
  ASSERT_FALSE(done.empty());
  // The last call must report the full length, or a progress display would stop short of its end.
  EXPECT_EQ(done.back(), program_.size());
}

}  // namespace
