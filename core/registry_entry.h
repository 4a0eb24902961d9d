#pragma once
// A REGISTRY_SECTION line: creates a key or sets a value on the target computer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/script_entry.h"
#include "platform/registry.h"

class ScriptLine;

class RegistryEntry : public ScriptEntry {
 public:
  enum Operation { OP_CREATEKEY, OP_SETVALUE };
  // VALUE_NONE: a type word other than DWORD, STRING and BINARY; the key is made, no value.
  enum ValueType { VALUE_NONE, VALUE_DWORD, VALUE_STRING, VALUE_BINARY };

  // CREATEKEY | root | key path | [SetKeyAttributes] |
  // SETVALUE | root | key path | type | name | data | [OS type name] | [data elsewhere] |
  // Null when the line is limited to another version of Windows and has no alternative data.
  // Throws CScriptParserException for a failed check, CScriptFormatError for a missing field.
  static std::unique_ptr<RegistryEntry> Parse(const ScriptLine& line);

  // Throws CInstallException with the registry's error code.
  void Execute() override;
  int GetKind() const override { return ENTRY_REGISTRY; }

  Operation GetOperation() const { return m_nOperation; }
  platform::HKEY GetRoot() const { return m_hRoot; }
  const std::string& GetKeyPath() const { return m_strKeyPath; }
  bool GetSetKeyAttributes() const { return m_bSetKeyAttributes; }
  ValueType GetValueType() const { return m_nValueType; }
  const std::string& GetValueName() const { return m_strValueName; }
  uint32_t GetDwordData() const { return m_dwData; }
  const std::string& GetStringData() const { return m_strData; }
  const std::vector<uint8_t>& GetBinaryData() const { return m_binaryData; }

 private:
  RegistryEntry() = default;
  void WriteValue(platform::HKEY key) const;

  Operation m_nOperation = OP_CREATEKEY;
  platform::HKEY m_hRoot = 0;
  std::string m_strKeyPath;
  bool m_bSetKeyAttributes = false;
  ValueType m_nValueType = VALUE_NONE;
  std::string m_strValueName;
  uint32_t m_dwData = 0;
  std::string m_strData;
  std::vector<uint8_t> m_binaryData;
};

// BINARY data: "0,0,3,0," is four bytes, text without "," one byte ("0xFF"). Throws
// CScriptParserException "Invalid binary value\n" for a bad or empty segment.
std::vector<uint8_t> ParseBinaryData(const std::string& data);
