/*
 * Checks that a parsed script line gives back its fields, OS code and description, and that field
 * text is never read as a format.
 */
#include "core/file_pack_entry.h"

#include <gtest/gtest.h>

#include "core/path_symbols.h"
#include "core/script_line.h"

namespace {

TEST(FilePackEntryTest, TakesTrimmedFieldsAndTheOsCodeOfTheWord) {
  // Case does not matter, and words other than the two known ones, such as "w2000", give 3.
  // GetOsWord still returns the word as written.
  const struct {
    const char* word;
    int code;
    const char* name;
  } cases[] = {
      {"w2k", 0, "OS_TYPE_W2K"},
      {"W2K", 0, "OS_TYPE_W2K"},
      {"wxp", 1, "OS_TYPE_WINXP"},
      {"WXP", 1, "OS_TYPE_WINXP"},
      {"any", 3, "OS_TYPE_PLATFORM_NT"},
      {"w2000", 3, "OS_TYPE_PLATFORM_NT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Blanks and tabs surround the fields on purpose; the expected values below have none.
    auto entry = FilePackEntry::Parse(ScriptLine(
        std::string("C:\\build\\GlavenUI.exe \t| $(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7 |\tGlavenUI.exe | ") +
        c.word + " |"));
    EXPECT_EQ(entry->GetKind(), ENTRY_FILE_PACK);
    EXPECT_EQ(entry->GetSourceFile(), "C:\\build\\GlavenUI.exe");
    EXPECT_EQ(entry->GetTargetFolder(), "$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7");
    EXPECT_EQ(entry->GetTargetName(), "GlavenUI.exe");
    EXPECT_EQ(entry->GetOsWord(), c.word);
    EXPECT_EQ(entry->GetOsCode(), c.code);
    EXPECT_EQ(entry->Describe(),
              std::string("packing file [C:\\build\\GlavenUI.exe] , target path "
                          "[$(CSIDL_PROGRAM_FILES)\\Vorantis\\Q7], target name [GlavenUI.exe], os [") +
                  c.name + "]");
  }
}

// The fields reach sprintf as arguments, so their percent signs must come out unchanged, "%%"
// included.
TEST(FilePackEntryTest, DescribeTakesFieldsAsTextNotAsFormat) {
  FilePackEntry entry("C:\\100%s\\%d.txt", "%n%n", "%%", "wxp");
  EXPECT_EQ(entry.Describe(),
            "packing file [C:\\100%s\\%d.txt] , target path [%n%n], target name [%%], os [OS_TYPE_WINXP]");
}

}  // namespace
