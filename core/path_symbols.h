#pragma once
// Path symbols ("$(CSIDL_PROGRAM_FILES)") and the OS types that package records and registry
// values are limited to.
#include <map>
#include <string>

// OS types, as GetOsType gives them and the setup script names them.
constexpr int OS_TYPE_UNKNOWN = -1;  // version not available, or a name outside the six
constexpr int OS_TYPE_W2K = 0;
constexpr int OS_TYPE_WINXP = 1;
constexpr int OS_TYPE_WINSERVER_2003 = 2;
constexpr int OS_TYPE_PLATFORM_NT = 3;
constexpr int OS_TYPE_PLATFORM_WIN32_WINDOWS = 4;
constexpr int OS_TYPE_PLATFORM_WIN32_WIN31 = 5;

// Package OS code of a record meant for every system (same number as OS_TYPE_PLATFORM_NT).
constexpr int OS_CODE_ANY = 3;

// Both expanders replace every "$(NAME)" with the folder of that name (no trailing backslash).
// The result must fit a 260-unit path buffer with its terminator (259 UTF-16 units of text).
// False for an unclosed "$(", a name outside the expander's table, a folder the machine lacks,
// or a result that would not fit; the output then holds the text expanded before the failure.
// Package target paths: names compared exactly.
bool ExpandPackagePath(const std::string& source, std::string& output);

// ExpandPackagePath over the folders as they were when this was made: a run expands every
// record's path, and the machine's folders cannot change while it lasts.
class CPackagePathSymbols {
 public:
  CPackagePathSymbols();
  bool Expand(const std::string& source, std::string& output) const;

 private:
  std::map<int, std::string> m_folders;  // by folder number; a folder the machine lacks is absent
};
// Setup script values: a smaller table, names compared without regard to letter case.
bool ExpandScriptPath(const std::string& source, std::string& output);
// The same for registry string data, which is not a path: no length limit, so a long value is
// written whole instead of being lost to the path buffer.
bool ExpandScriptValue(const std::string& source, std::string& output);

// OS type of the running system (0 to 5), or OS_TYPE_UNKNOWN; read afresh on every call.
int GetOsType();

// OS type 0 to 5 for "OS_TYPE_W2K" ... "OS_TYPE_PLATFORM_WIN32_WIN31" in any letter case,
// OS_TYPE_UNKNOWN for anything else.
int OsTypeFromName(const std::string& name);
// "OS_TYPE_WINXP" for 1 ...; empty for a number outside 0 to 5.
std::string OsTypeName(int osType);

// Package OS code of a file-pack OS word: "w2k" 0, "wxp" 1 (any letter case), any other word 3.
int OsCodeFromWord(const std::string& word);
