#pragma once
// A FILE_PACK_SECTION line: one file the package builder packs.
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

  const std::string& GetSourceFile() const { return m_strSourceFile; }
  const std::string& GetTargetFolder() const { return m_strTargetFolder; }
  const std::string& GetTargetName() const { return m_strTargetName; }
  const std::string& GetOsWord() const { return m_strOsWord; }
  // Package OS code: 0 Windows 2000, 1 Windows XP, 3 every system.
  int GetOsCode() const { return m_nOsCode; }

 private:
  std::string m_strSourceFile;
  std::string m_strTargetFolder;
  std::string m_strTargetName;
  std::string m_strOsWord;
  int m_nOsCode;
};
