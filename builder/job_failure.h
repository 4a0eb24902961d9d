#pragma once
// The one place where a builder job's failures become its error rows.
#include <functional>

class CEventList;

// Runs body. A CScriptParserException or CInstallException adds its message as an error row;
// a malformed script line adds "Unexpected exception" and then its message; anything else
// "Unexpected exception" alone. A row naming the file (and line) follows a message that does not
// name it, and after a failed signature a row saying why when the key file cannot be read. True
// when body ran to its end.
bool RunReportingFailure(CEventList& list, const std::function<void()>& body);
