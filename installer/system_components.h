#pragma once
// Two set-up steps of a fresh installation that the setup script does not express: the
// virtual environment's twins of the named-pipe aliases, and the network filter driver.
#include <functional>
#include <string>

#include "platform/errors.h"

constexpr char kNpfsAliasesKey[] = "System\\CurrentControlSet\\Services\\Npfs\\Aliases";
constexpr char kAliasSuffix[] = "_VE1";
constexpr char kFilterResultKey[] = "Software\\Vorantis\\Q7\\Setup";
constexpr char kFilterResultValue[] = "NDISSetup";

// For every multi-string value X of the aliases key, writes X + "_VE1" holding each of X's
// strings with "_VE1" appended; a value whose name already ends in "_VE1" (letter case
// ignored) is a twin and is left as it is, so a repeated run changes nothing. 0, or the code
// of the first failing registry operation, or ERROR_INVALID_DATA for a value that is not a
// well-formed multi-string (values before it already have their twins).
platform::DWORD CreateNpfsAliases();
bool IsAliasTwinName(const std::string& name);

// Runs the filter installer from the install temp folder and reads the result it leaves in the
// registry (NDISSetup = 1 is success); then deletes its INF and driver files and, when empty,
// the temp folder. False when the program could not be started or did not report success.
// whileWaiting: as for RunProgram, while the filter installer runs.
bool InstallNetworkFilter(const std::function<void()>& whileWaiting = {});
