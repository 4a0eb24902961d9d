#pragma once
// A loaded setup script: its entries in line order, owned by the script.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_entry.h"

class MigrationEntry;

class CSetupScript {
 public:
  CSetupScript();
  ~CSetupScript();
  CSetupScript(const CSetupScript&) = delete;
  CSetupScript& operator=(const CSetupScript&) = delete;

  // Appends the entries of the script file at path (a Windows or a host path). Throws
  // CScriptParserException at the first line it cannot accept (entries of earlier lines stay),
  // and CScriptFormatError for a malformed line (one starting with "|", or lacking a field).
  void Load(const std::string& path);

  // Empties entries, then fills it with the entries of that kind in script order; they stay
  // owned by the script.
  void GetEntries(int kind, std::vector<ScriptEntry*>& entries) const;

  // Deletes every entry.
  void Clear();

 private:
  // One line of the file as it stands (8-bit text, without its line feed).
  void TakeLine(const std::string& path, size_t lineNumber, std::string_view bytes);
  void ParseLine(const std::string& line);

  std::vector<std::unique_ptr<ScriptEntry>> m_entries;
  int m_nCurrentSection;
  MigrationEntry* m_pMigration = nullptr;  // owned by m_entries once the first item is read
};
