#pragma once
// A FILE_PACK_SECTION line: one file the package builder packs.
#include <cstdint>
#include <memory>
#include <string>

#include "core/script_entry.h"

class ScriptLine;

class FilePackEntry : public ScriptEntry {
 public:
  FilePackEntry(std::string sourceFile, std::string targetFolder, std::string targetName,
                std::string osWord);

  // "source | target folder | target name | OS word |"; throws CScriptParserException
  // "Bad token count for file entry" unless the count is exactly 4.
  static std::unique_ptr<FilePackEntry> Parse(const ScriptLine& line);

  void Execute() override {}
  std::string Describe() const override;
  int GetKind() const override { return ENTRY_FILE_PACK; }

  std::string GetSourceFile() const { return Field(0, m_nFolderAt); }
  std::string GetTargetFolder() const { return Field(m_nFolderAt, m_nNameAt); }
  std::string GetTargetName() const { return Field(m_nNameAt, m_nOsAt); }
  std::string GetOsWord() const { return Field(m_nOsAt, static_cast<uint32_t>(m_fields.size()) + 1); }
  // Package OS code: 0 Windows 2000, 1 Windows XP, 3 every system.
  int GetOsCode() const { return m_nOsCode; }

 private:
  // The text from one offset to the NUL before the next.
  std::string Field(uint32_t from, uint32_t next) const {
    return m_fields.substr(from, next - from - 1);
  }

  // The four fields in one string, each ended by a NUL but the last: a builder script of many
  // lines keeps one small entry per line.
  std::string m_fields;
  uint32_t m_nFolderAt, m_nNameAt, m_nOsAt;
  int m_nOsCode;
};
