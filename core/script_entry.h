#pragma once
// One instruction of a setup script.
#include <string>

enum ScriptEntryKind {
  ENTRY_FILE_PACK = 0,
  ENTRY_FILE = 1,
  ENTRY_REGISTRY = 2,
  ENTRY_SHORTCUT = 3,
  ENTRY_COMDLL = 5,
  ENTRY_FIREWALL = 6,
  ENTRY_VPN = 7,
  ENTRY_MIGRATION = 8,
};

class ScriptEntry {
 public:
  virtual ~ScriptEntry() = default;
  // Performs the instruction on the computer; throws CInstallException on failure.
  virtual void Execute() = 0;
  // One line for a log; empty for most kinds.
  virtual std::string Describe() const { return std::string(); }
  virtual int GetKind() const = 0;
};
