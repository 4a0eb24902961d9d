/*
 * Turns one script line into a filled entry for its section. Each parser checks the field count
 * before it reads a field, and fields are numbered from 1. The first broken rule throws
 * CScriptParserException, so a caller gets a finished entry or none.
 */
#include "core/other_entries.h"

#include "core/platform_number.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"
#include "platform/text.h"

using platform::EqualsNoCase;

std::unique_ptr<FileEntry> FileEntry::Parse(const ScriptLine& line) {
  const int count = line.Count();
  if (count != 2 && count != 3) throw CScriptParserException("file step requires 2 - 4 tokens\n");
  auto entry = std::make_unique<FileEntry>();
  // The operation is compared as written: "MKDIR " with a blank is not MKDIR.
  entry->m_strOperation = line.RawField(1);
  const std::string& op = entry->m_strOperation;
  bool copy = EqualsNoCase(op, "COPY");
  if (!copy && !EqualsNoCase(op, "MKDIR") && !EqualsNoCase(op, "DELETE"))
    throw CScriptParserException("unsupported file operation");
  // The count check above lets 2 through for the other operations; COPY needs field 3 as its
  // second path.
  if (copy && count != 3) throw CScriptParserException("unsupported file operation");
  entry->m_strPath = line.Field(2);
  if (copy) entry->m_strSecondPath = line.Field(3);
  return entry;
}

std::unique_ptr<ShortcutEntry> ShortcutEntry::Parse(const ScriptLine& line) {
  // The description is counted too, so a line with just the two files is refused.
  if (line.Count() != 3) throw CScriptParserException("shortcut step needs 3 tokens\n");
  auto entry = std::make_unique<ShortcutEntry>();
  entry->m_strTargetFile = line.Field(1);
  entry->m_strShortcutFile = line.Field(2);
  entry->m_strDescription = line.Field(3);
  return entry;
}

std::unique_ptr<ComDllEntry> ComDllEntry::Parse(const ScriptLine& line) {
  if (line.Count() != 2) throw CScriptParserException("comdll entry step needs 2 tokens\n");
  auto entry = std::make_unique<ComDllEntry>();
  std::string action = line.Field(1);
  // Letter case is ignored, so "register" works as well; any other word throws instead of leaving
  // m_bRegister at its default of true.
  if (EqualsNoCase(action, "REGISTER")) {
    entry->m_bRegister = true;
  } else if (EqualsNoCase(action, "UNREGISTER")) {
    entry->m_bRegister = false;
  } else {
    throw CScriptParserException("bad action for com entry\n");
  }
  entry->m_strDllPath = line.Field(2);
  return entry;
}

std::unique_ptr<FirewallEntry> FirewallEntry::Parse(const ScriptLine& line) {
  if (line.Count() != 3) throw CScriptParserException("firewall step needs 3 tokens\n");
  auto entry = std::make_unique<FirewallEntry>();
  uint32_t environment = ReadPlatformNumber(line.Field(1));
  // Tested while still unsigned, so 4294967295 is refused here and cannot become -1 in the cast
  // below.
  if (environment != 0 && environment != 1)
    throw CScriptParserException("firewall environment value is invalid");
  entry->m_nEnvironment = static_cast<int>(environment);
  entry->m_strFirstAddress = line.Field(2);
  entry->m_strLastAddress = line.Field(3);
  // One bad address is enough to reject the whole line.
  if (!IsValidAddress(entry->m_strFirstAddress) || !IsValidAddress(entry->m_strLastAddress))
    throw CScriptParserException("address defined in firewall is invalid\n");
  return entry;
}

std::unique_ptr<VpnEntry> VpnEntry::Parse(const ScriptLine& line) {
  if (line.Count() != 3) throw CScriptParserException("vpn step needs 3 tokens\n");
  auto entry = std::make_unique<VpnEntry>();
  entry->m_strUserName = line.Field(1);
  entry->m_strPassword = line.Field(2);
  entry->m_strGateway = line.Field(3);
  // Of the three fields only the gateway is checked here.
  if (!IsValidAddress(entry->m_strGateway))
    throw CScriptParserException("address defined in firewall is invalid\n");
  return entry;
}

// Returns the bare item, not an entry, so that one MigrationEntry can gather many lines through
// AddItem.
std::string MigrationEntry::ParseItem(const ScriptLine& line) {
  if (line.Count() != 1) throw CScriptParserException("migration step needs 1 tokens\n");
  return line.Field(1);
}
