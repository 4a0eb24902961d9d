#pragma once
// Entries of the sections that are validated and kept but that nothing executes yet: their
// Execute does nothing.
#include <memory>
#include <string>
#include <vector>

#include "core/script_entry.h"

class ScriptLine;

// FILE_SECTION: MKDIR | path |, DELETE | path |, COPY | from | to |
class FileEntry : public ScriptEntry {
 public:
  static std::unique_ptr<FileEntry> Parse(const ScriptLine& line);
  void Execute() override {}
  int GetKind() const override { return ENTRY_FILE; }

  std::string m_strOperation;  // as written: MKDIR, DELETE or COPY in any letter case
  std::string m_strPath;
  std::string m_strSecondPath;  // COPY only
};

// SHORTCUTS_SECTION: target file | shortcut file | description |
class ShortcutEntry : public ScriptEntry {
 public:
  static std::unique_ptr<ShortcutEntry> Parse(const ScriptLine& line);
  void Execute() override {}
  int GetKind() const override { return ENTRY_SHORTCUT; }

  std::string m_strTargetFile;
  std::string m_strShortcutFile;
  std::string m_strDescription;
};

// COMDLL_SECTION: REGISTER or UNREGISTER | DLL path |
class ComDllEntry : public ScriptEntry {
 public:
  static std::unique_ptr<ComDllEntry> Parse(const ScriptLine& line);
  void Execute() override {}
  int GetKind() const override { return ENTRY_COMDLL; }

  bool m_bRegister = true;
  std::string m_strDllPath;
};

// FIREWALL_SECTION: environment 0 or 1 | first address | last address |
class FirewallEntry : public ScriptEntry {
 public:
  static std::unique_ptr<FirewallEntry> Parse(const ScriptLine& line);
  void Execute() override {}
  int GetKind() const override { return ENTRY_FIREWALL; }

  int m_nEnvironment = 0;
  std::string m_strFirstAddress;
  std::string m_strLastAddress;
};

// VPN_SECTION: user name | password | gateway address |
class VpnEntry : public ScriptEntry {
 public:
  static std::unique_ptr<VpnEntry> Parse(const ScriptLine& line);
  void Execute() override {}
  int GetKind() const override { return ENTRY_VPN; }

  std::string m_strUserName;
  std::string m_strPassword;
  std::string m_strGateway;
};

// MIGRATION_SECTION: item | — one entry holds the items of every migration line of a script.
class MigrationEntry : public ScriptEntry {
 public:
  // The item of one migration line.
  static std::string ParseItem(const ScriptLine& line);
  void AddItem(std::string item) { m_items.push_back(std::move(item)); }
  void Execute() override {}
  int GetKind() const override { return ENTRY_MIGRATION; }

  const std::vector<std::string>& GetItems() const { return m_items; }

 private:
  std::vector<std::string> m_items;
};
