/*
 * Sorts the command line into switches, one optional argument and a list of unknown options.
 * ParseCommandLine strips one leading "/" or "-" and passes each token to ParseParam, keeping the
 * raw form in m_strToken so that an unknown option is recorded as typed.
 */
#include "installer/command_line.h"

void CSetupCommandLineInfo::ParseParam(const std::string& param, bool bFlag, bool /*bLast*/) {
  if (bFlag) {
    // Option names are case-sensitive: "SILENT" is some other option and is ignored.
    if (param == "silent")
      m_bSilent = true;
    else if (param == "update")
      m_bUpdate = true;
    else if (param == "norestart")
      m_bNoRestart = true;
    else if (param == "?" || param == "help" || param == "-help")
      m_bUsage = true;
    else
      m_unknownOptions.push_back(m_strToken.empty() ? param : m_strToken);
  } else if (m_bSilent) {
    // Order matters: arguments before "silent" are dropped, and each later one replaces the last.
    m_strSilentArgument = param;
  }
}

void CSetupCommandLineInfo::ParseCommandLine(const std::vector<std::string>& tokens) {
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    const bool bLast = i + 1 == tokens.size();
    m_strToken = token;
    if (!token.empty() && (token[0] == '/' || token[0] == '-'))
      ParseParam(token.substr(1), true, bLast);
    else
      ParseParam(token, false, bLast);
  }
  m_strToken.clear();
}
