#pragma once
// The command line of GlavenSetup: the options "silent", "update" and "norestart", and the
// request for the usage text.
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
  // "norestart": a silent run leaves the restart to whoever started it.
  bool m_bNoRestart = false;
  // "?", "help" or "-help" ("/?", "-?", "-help", "--help"): show the usage text, do nothing else.
  bool m_bUsage = false;
  // The last plain argument after "silent"; kept and handed on, never read.
  std::optional<std::string> m_strSilentArgument;
  // Options this program does not know, as they were typed ("-silnet"), in order.
  std::vector<std::string> m_unknownOptions;

 private:
  std::string m_strToken;  // the token being parsed, as typed
};
