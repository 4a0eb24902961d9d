/*
 * Turns one registry line of a setup script into a RegistryEntry and later carries it out. Parse
 * checks the tokens from left to right, settles the OS alternative and converts the data, so
 * Execute works from stored fields and no longer looks at the line or the OS version. Execute
 * opens or creates the key and passes its handle to WriteValue, which picks the registry type from
 * m_nValueType. Registry errors leave Execute as CInstallException with the returned code.
 */
#include "core/registry_entry.h"

#include "core/install_exception.h"
#include "core/path_symbols.h"
#include "core/platform_number.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"
#include "core/split_tokens.h"
#include "platform/text.h"

namespace {

using platform::EqualsNoCase;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// 1 to 8 hex digits, the second of which may be a lower-case "x" ("0x17"); the lowest 8 bits
// of the number are the byte.
uint8_t ParseBinarySegment(const std::string& segment) {
  // The limit of 8 counts the "0x" too, so a prefixed segment has at most six digits after it.
  bool valid = !segment.empty() && segment.size() <= 8;
  for (size_t i = 0; valid && i < segment.size(); ++i)
    valid = IsHexDigit(segment[i]) || (i == 1 && segment[i] == 'x');
  if (!valid) throw CScriptParserException("Invalid binary value\n");

  // Read as a hexadecimal number: an "0x" prefix is skipped, reading stops at a non-digit.
  size_t i = segment.size() >= 2 && segment[0] == '0' && segment[1] == 'x' ? 2 : 0;
  // At most 8 digits of 4 bits each reach this value, so no shift loses a bit. "1ff" gives 0x1FF
  // and is returned as 0xFF; "1x2" has no "0x" prefix, so reading stops at the "x" and gives 1.
  uint32_t value = 0;
  for (; i < segment.size() && IsHexDigit(segment[i]); ++i)
    value = (value << 4) | static_cast<uint32_t>(HexValue(segment[i]));
  return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

std::vector<uint8_t> ParseBinaryData(const std::string& data) {
  std::vector<uint8_t> bytes;
  // Text without a comma is one whole segment, so "0xFF" needs no closing separator.
  if (data.find(',') == std::string::npos) {
    bytes.push_back(ParseBinarySegment(data));
    return bytes;
  }
  std::vector<std::string> segments;
  int count = SplitTokens(data, ",", segments);
  // Text after the last comma is not used: "60,ea,0,0" is three bytes.
  for (int i = 0; i < count; ++i) bytes.push_back(ParseBinarySegment(segments[i]));
  return bytes;
}

std::unique_ptr<RegistryEntry> RegistryEntry::Parse(const ScriptLine& line) {
  // The checks below count "|" separators, not fields: "CREATEKEY | HKLM | SYSTEM\X |" has a count
  // of 3.
  const int count = line.Count();
  if (count < 2) throw CScriptParserException("At least 3 tokens required\n");

  std::unique_ptr<RegistryEntry> entry(new RegistryEntry());
  std::string operation = line.Field(1);
  if (EqualsNoCase(operation, "CREATEKEY")) {
    entry->m_nOperation = OP_CREATEKEY;
  } else if (EqualsNoCase(operation, "SETVALUE")) {
    entry->m_nOperation = OP_SETVALUE;
  } else {
    throw CScriptParserException("Bad operation string\n");
  }

  std::string root = line.Field(2);
  if (EqualsNoCase(root, "HKLM")) {
    entry->m_hRoot = platform::HKEY_LOCAL_MACHINE;
  } else if (EqualsNoCase(root, "HKCU")) {
    entry->m_hRoot = platform::HKEY_CURRENT_USER;
  } else {
    throw CScriptParserException("Unsupported reg key\n");
  }
  entry->m_strKeyPath = line.Field(3);

  if (entry->m_nOperation == OP_CREATEKEY) {
    // The count must be exactly 4: a further token after SetKeyAttributes turns the flag off
    // without an error.
    entry->m_bSetKeyAttributes = count == 4 && EqualsNoCase(line.Field(4), "SetKeyAttributes");
    return entry;
  }

  // Six separators close the data field, the last one that SETVALUE cannot do without.
  if (count < 6) throw CScriptParserException("Bad token number for SETVALUE\n");
  std::string type = line.Field(4);
  entry->m_strValueName = line.Field(5);
  std::string data = line.Field(6);

  // A seventh token limits the data in field 6 to one system, and an eighth supplies the data for
  // the others. With "FSFilter Infrastructure | OS_TYPE_WINXP | filter |", XP keeps the first text
  // and Windows 2000 takes "filter".
  if (count >= 7) {
    // A name outside the six stands for no system, so it never matches, not even a system
    // whose version cannot be read.
    int named = OsTypeFromName(line.Field(7));
    if (named == OS_TYPE_UNKNOWN || named != GetOsType()) {
      // Null tells the caller to drop the line. This comes before the data is converted, so the
      // data of a dropped line is never checked.
      if (count == 7) return nullptr;
      data = line.Field(8);
    }
  }

  // Only the chosen data is converted. A type word that matches none of the three leaves
  // m_nValueType at VALUE_NONE.
  if (EqualsNoCase(type, "DWORD")) {
    entry->m_nValueType = VALUE_DWORD;
    entry->m_dwData = ReadPlatformNumber(data);
  } else if (EqualsNoCase(type, "STRING")) {
    entry->m_nValueType = VALUE_STRING;
    // A symbol that does not expand leaves the text expanded up to it.
    ExpandScriptValue(data, entry->m_strData);
  } else if (EqualsNoCase(type, "BINARY")) {
    entry->m_nValueType = VALUE_BINARY;
    entry->m_binaryData = ParseBinaryData(data);
  }
  return entry;
}

void RegistryEntry::Execute() {
  using namespace platform;
  constexpr DWORD kReadWrite = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;
  RegKey key;

  // The registry reports its error as the result, not through the last error.
  if (m_nOperation == OP_CREATEKEY) {
    // KEY_WRITE asks for no right to query the key, unlike kReadWrite.
    DWORD access = m_bSetKeyAttributes ? KEY_WRITE : kReadWrite;
    LONG result = RegCreateKeyEx(m_hRoot, m_strKeyPath, REG_OPTION_NON_VOLATILE, access,
                                 key.Receive(), nullptr);
    if (result != ERROR_SUCCESS)
      throw CInstallException("Creation Registry key", static_cast<DWORD>(result));
    return;
  }

  // RegCreateKeyEx opens the key if it exists and creates it otherwise, so SETVALUE needs no
  // CREATEKEY line before it.
  LONG result = RegCreateKeyEx(m_hRoot, m_strKeyPath, REG_OPTION_NON_VOLATILE, kReadWrite,
                               key.Receive(), nullptr);
  if (result != ERROR_SUCCESS)
    throw CInstallException("Opening Registry key" + m_strKeyPath, static_cast<DWORD>(result));
  WriteValue(key.Get());
  // Closed by hand so that an error in closing is reported too.
  result = key.Close();
  if (result != ERROR_SUCCESS)
    throw CInstallException("Closing Registry key", static_cast<DWORD>(result));
}

void RegistryEntry::WriteValue(platform::HKEY key) const {
  using namespace platform;
  LONG result = ERROR_SUCCESS;
  switch (m_nValueType) {
    case VALUE_STRING: {
      // The terminating zero is part of the stored data and the size is in bytes: "abc" takes 8
      // and an empty string 2.
      std::vector<uint8_t> bytes = ToUtf16LeBytes(m_strData, true);
      result = RegSetValueEx(key, m_strValueName, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size()));
      if (result != ERROR_SUCCESS)
        throw CInstallException("Setting StringValue Registry key", static_cast<DWORD>(result));
      break;
    }
    case VALUE_BINARY:
      result = RegSetValueEx(key, m_strValueName, REG_BINARY, m_binaryData.data(),
                             static_cast<DWORD>(m_binaryData.size()));
      if (result != ERROR_SUCCESS)
        throw CInstallException("Setting BinaryValue Registry key", static_cast<DWORD>(result));
      break;
    case VALUE_DWORD: {
      // REG_DWORD data is stored lowest byte first, whatever the byte order of the host: 272 is
      // 0x110 and becomes 10 01 00 00.
      uint8_t bytes[4] = {static_cast<uint8_t>(m_dwData), static_cast<uint8_t>(m_dwData >> 8),
                          static_cast<uint8_t>(m_dwData >> 16), static_cast<uint8_t>(m_dwData >> 24)};
      result = RegSetValueEx(key, m_strValueName, REG_DWORD, bytes, sizeof bytes);
      if (result != ERROR_SUCCESS)
        throw CInstallException("Setting DWORDValue Registry key", static_cast<DWORD>(result));
      break;
    }
    case VALUE_NONE:
      break;
  }
}
