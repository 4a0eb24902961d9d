#pragma once
// The one place where a builder job's failures become its error row.
#include <functional>

class CEventList;

// Runs body; a CScriptParserException or CInstallException adds its message as an error row,
// anything else "Unexpected exception". True when body ran to its end.
bool RunReportingFailure(CEventList& list, const std::function<void()>& body);
