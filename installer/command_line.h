#pragma once
// The command line of GlavenSetup: the options "silent" and "update".
#include <optional>
#include <string>
#include <vector>

class CSetupCommandLineInfo {
 public:
  // One token; an option is a token that began with "/" or "-", given here without that
  // character. last marks the final token.
  void ParseParam(const std::string& param, bool bFlag, bool bLast);

  // Every token in order (the program's name not included).
  void ParseCommandLine(const std::vector<std::string>& tokens);

  bool m_bUpdate = false;  // nothing reads it
  bool m_bSilent = false;
  // The last plain argument after "silent"; kept and handed on, never read.
  std::optional<std::string> m_strSilentArgument;
};
