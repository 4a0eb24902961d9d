#include "core/file_pack_entry.h"

#include <fmt/printf.h>

#include "core/path_symbols.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"

FilePackEntry::FilePackEntry(std::string sourceFile, std::string targetFolder,
                             std::string targetName, std::string osWord)
    : m_strSourceFile(std::move(sourceFile)),
      m_strTargetFolder(std::move(targetFolder)),
      m_strTargetName(std::move(targetName)),
      m_strOsWord(std::move(osWord)),
      m_nOsCode(OsCodeFromWord(m_strOsWord)) {}

std::unique_ptr<FilePackEntry> FilePackEntry::Parse(const ScriptLine& line) {
  if (line.Count() != 4) throw CScriptParserException("Bad token count for file entry");
  return std::make_unique<FilePackEntry>(line.Field(1), line.Field(2), line.Field(3),
                                         line.Field(4));
}

std::string FilePackEntry::Describe() const {
  return fmt::sprintf("packing file [%s] , target path [%s], target name [%s], os [%s]",
                      m_strSourceFile, m_strTargetFolder, m_strTargetName, OsTypeName(m_nOsCode));
}
