/*
 * Builds a file entry from a script line and describes it, keeping the four texts in one string
 * that the getters cut by offset.
 */
#include "core/file_pack_entry.h"

#include <fmt/printf.h>

#include "core/path_symbols.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"

FilePackEntry::FilePackEntry(std::string sourceFile, std::string targetFolder,
                             std::string targetName, std::string osWord)
    : m_fields(std::move(sourceFile)), m_nOsCode(OsCodeFromWord(osWord)) {
  // Room for the texts and three NULs. "a.exe", "T", "b.exe", "wxp" take 17 characters, with
  // offsets 6, 8 and 14; the folder is then 8 - 6 - 1 = 1 character long.
  m_fields.reserve(m_fields.size() + targetFolder.size() + targetName.size() + osWord.size() + 3);
  m_fields += '\0';
  m_nFolderAt = static_cast<uint32_t>(m_fields.size());
  m_fields += targetFolder;
  m_fields += '\0';
  m_nNameAt = static_cast<uint32_t>(m_fields.size());
  m_fields += targetName;
  m_fields += '\0';
  m_nOsAt = static_cast<uint32_t>(m_fields.size());
  m_fields += osWord;
}

std::unique_ptr<FilePackEntry> FilePackEntry::Parse(const ScriptLine& line) {
  // Checked first, so that Field is asked only for fields 1 to 4.
  if (line.Count() != 4) throw CScriptParserException("Bad token count for file entry");
  return std::make_unique<FilePackEntry>(line.Field(1), line.Field(2), line.Field(3),
                                         line.Field(4));
}

std::string FilePackEntry::Describe() const {
  return fmt::sprintf("packing file [%s] , target path [%s], target name [%s], os [%s]",
                      GetSourceFile(), GetTargetFolder(), GetTargetName(), OsTypeName(m_nOsCode));
}
