/*
 * Replaces "$(NAME)" symbols in text with the machine's folders, and turns Windows versions into
 * OS type numbers and names. The four public expanders share one template that walks the source
 * once and writes through LimitedOutput; they differ in symbol table, letter-case rule, length
 * limit and where a folder comes from. CPackagePathSymbols answers from a map filled in its
 * constructor, the others ask the platform at each symbol. The OS functions share the numbers
 * OS_TYPE_W2K to OS_TYPE_PLATFORM_WIN32_WIN31, which also index the name table.
 */
#include "core/path_symbols.h"

#include <cstddef>

#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/special_folders.h"
#include "platform/text.h"

namespace {

struct SymbolFolder {
  const char* name;
  int csidl;
};

constexpr SymbolFolder kPackageSymbols[] = {
    {"CSIDL_PERSONAL", platform::CSIDL_PERSONAL},
    {"CSIDL_MYMUSIC", platform::CSIDL_MYMUSIC},
    {"CSIDL_APPDATA", platform::CSIDL_APPDATA},
    {"CSIDL_LOCAL_APPDATA", platform::CSIDL_LOCAL_APPDATA},
    {"CSIDL_INTERNET_CACHE", platform::CSIDL_INTERNET_CACHE},
    {"CSIDL_COOKIES", platform::CSIDL_COOKIES},
    {"CSIDL_HISTORY", platform::CSIDL_HISTORY},
    {"CSIDL_COMMON_APPDATA", platform::CSIDL_COMMON_APPDATA},
    {"CSIDL_WINDOWS", platform::CSIDL_WINDOWS},
    {"CSIDL_SYSTEM", platform::CSIDL_SYSTEM},
    {"CSIDL_PROGRAM_FILES", platform::CSIDL_PROGRAM_FILES},
    {"CSIDL_MYPICTURES", platform::CSIDL_MYPICTURES},
    {"CSIDL_PROGRAM_FILES_COMMON", platform::CSIDL_PROGRAM_FILES_COMMON},
    {"CSIDL_COMMON_DOCUMENTS", platform::CSIDL_COMMON_DOCUMENTS},
    {"CSIDL_COMMON_ADMINTOOLS", platform::CSIDL_COMMON_ADMINTOOLS},
    {"CSIDL_ADMINTOOLS", platform::CSIDL_ADMINTOOLS},
    {"CSIDL_RESOURCES", platform::CSIDL_RESOURCES},
    {"CSIDL_RESOURCES_LOCALIZED", platform::CSIDL_RESOURCES_LOCALIZED},
};

// Not a subset of the package table: the start menu and the two desktop symbols are here alone,
// while "$(CSIDL_WINDOWS)" expands in a package path and fails in a script.
constexpr SymbolFolder kScriptSymbols[] = {
    {"CSIDL_PROGRAM_FILES", platform::CSIDL_PROGRAM_FILES},
    {"CSIDL_SYSTEM", platform::CSIDL_SYSTEM},
    {"CSIDL_APPDATA", platform::CSIDL_APPDATA},
    {"CSIDL_STARTMENU", platform::CSIDL_STARTMENU},
    {"CSIDL_DESKTOP", platform::CSIDL_DESKTOP},
    {"CSIDL_DESKTOPDIRECTORY", platform::CSIDL_DESKTOPDIRECTORY},
    {"CSIDL_INTERNET_CACHE", platform::CSIDL_INTERNET_CACHE},
};

// Indexed by OS type, so the order must follow the OS_TYPE_ constants from 0: entry 2 is
// OS_TYPE_WINSERVER_2003. A new type needs its name at the same position.
const char* kOsTypeNames[] = {
    "OS_TYPE_W2K",
    "OS_TYPE_WINXP",
    "OS_TYPE_WINSERVER_2003",
    "OS_TYPE_PLATFORM_NT",
    "OS_TYPE_PLATFORM_WIN32_WINDOWS",
    "OS_TYPE_PLATFORM_WIN32_WIN31",
};

// The output stands for a path buffer of MAX_PATH units, terminator included.
class LimitedOutput {
 public:
  // Empties the target at once, so source and output of an expansion must be different strings;
  // otherwise the source would be gone before it is read.
  LimitedOutput(std::string& text, size_t limit) : m_text(text), m_nLimit(limit) { m_text.clear(); }
  bool Append(std::string_view piece) {
    size_t units = platform::Utf16Length(piece);
    // The 1 is the terminator: with a limit of 260, a total of 259 units gives 260 and passes, 260
    // units give 261 and fail. A piece is refused whole, so the text never ends inside one.
    if (m_nUnits + units + 1 > m_nLimit) return false;
    m_text.append(piece);
    m_nUnits += units;
    return true;
  }

 private:
  std::string& m_text;
  size_t m_nLimit;
  size_t m_nUnits = 0;
};

// Gives the folder number, or -1 for a name not in the table. Expand tests for a number below 0,
// so a folder numbered 0 would still count as found.
template <size_t N>
int LookUp(const SymbolFolder (&table)[N], std::string_view name, bool ignoreCase) {
  for (const SymbolFolder& entry : table) {
    if (ignoreCase ? platform::EqualsNoCase(entry.name, name) : name == entry.name)
      return entry.csidl;
  }
  return -1;
}

// folderOf(csidl, folder): the folder behind a symbol, false when the machine has none.
template <size_t N, typename FolderOf>
bool Expand(const std::string& source, std::string& output, const SymbolFolder (&table)[N],
            bool ignoreCase, FolderOf&& folderOf, size_t limit = platform::MAX_PATH) {
  LimitedOutput out(output, limit);
  std::string_view rest(source);
  for (;;) {
    // Each round copies the plain text before a symbol, then the symbol's folder, and drops both
    // from rest. "$(CSIDL_PROGRAM_FILES);$(CSIDL_SYSTEM)" leaves ";$(CSIDL_SYSTEM)" after round
    // one. An inserted folder is not searched for symbols itself.
    size_t open = rest.find("$(");
    // No further symbol: the remainder, which may be empty, is the last piece. A ")" outside a
    // symbol is copied as plain text.
    if (open == std::string_view::npos) return out.Append(rest);
    if (!out.Append(rest.substr(0, open))) return false;
    // The first ")" after the "$(" ends the name, so symbols cannot be nested.
    size_t close = rest.find(')', open + 2);
    if (close == std::string_view::npos) return false;
    // In "$(CSIDL_SYSTEM)\drivers" open is 0 and close is 14, so the name is the 12 characters
    // from position 2. "$()" gives an empty name, which matches no entry.
    int csidl = LookUp(table, rest.substr(open + 2, close - open - 2), ignoreCase);
    if (csidl < 0) return false;
    std::string folder;
    if (!folderOf(csidl, folder)) return false;
    if (!out.Append(folder)) return false;
    rest.remove_prefix(close + 1);
  }
}

bool CurrentFolder(int csidl, std::string& folder) {
  return platform::SHGetSpecialFolderPath(csidl, folder);
}

}  // namespace

bool ExpandPackagePath(const std::string& source, std::string& output) {
  return Expand(source, output, kPackageSymbols, false, CurrentFolder);
}

CPackagePathSymbols::CPackagePathSymbols() {
  for (const SymbolFolder& entry : kPackageSymbols) {
    std::string folder;
    // A folder the machine lacks gets no map entry, and that absence is what makes Expand fail on
    // its symbol later.
    if (platform::SHGetSpecialFolderPath(entry.csidl, folder)) m_folders.emplace(entry.csidl, folder);
  }
}

bool CPackagePathSymbols::Expand(const std::string& source, std::string& output) const {
  // The leading :: is needed because the member function's own name hides the template here.
  return ::Expand(source, output, kPackageSymbols, false, [this](int csidl, std::string& folder) {
    auto it = m_folders.find(csidl);
    if (it == m_folders.end()) return false;
    folder = it->second;
    return true;
  });
}

bool ExpandScriptPath(const std::string& source, std::string& output) {
  return Expand(source, output, kScriptSymbols, true, CurrentFolder);
}

bool ExpandScriptValue(const std::string& source, std::string& output) {
  // The largest size_t as limit means that no real text reaches it, so Append does not refuse a
  // piece for its length.
  return Expand(source, output, kScriptSymbols, true, CurrentFolder, static_cast<size_t>(-1));
}

int GetOsType() {
  platform::OsVersionInfo info;
  if (!platform::GetVersionEx(info)) return OS_TYPE_UNKNOWN;
  // The platform is settled before the version numbers, which are looked at for NT alone. A
  // platform that is neither NT nor WIN32_WINDOWS is reported as WIN31.
  if (info.platformId != platform::VER_PLATFORM_WIN32_NT) {
    return info.platformId == platform::VER_PLATFORM_WIN32_WINDOWS ? OS_TYPE_PLATFORM_WIN32_WINDOWS
                                                                   : OS_TYPE_PLATFORM_WIN32_WIN31;
  }
  // NT versions without a type of their own share OS_TYPE_PLATFORM_NT: 4.0 and 6.1 here, 5.3
  // through the default below.
  if (info.majorVersion != 5) return OS_TYPE_PLATFORM_NT;
  switch (info.minorVersion) {
    case 0: return OS_TYPE_W2K;
    case 1: return OS_TYPE_WINXP;
    case 2: return OS_TYPE_WINSERVER_2003;
    default: return OS_TYPE_PLATFORM_NT;
  }
}

int OsTypeFromName(const std::string& name) {
  // Counts through the types, so their constants must stay consecutive.
  for (int type = OS_TYPE_W2K; type <= OS_TYPE_PLATFORM_WIN32_WIN31; ++type) {
    if (platform::EqualsNoCase(name, kOsTypeNames[type])) return type;
  }
  return OS_TYPE_UNKNOWN;
}

std::string OsTypeName(int osType) {
  // The range check keeps the number inside kOsTypeNames, OS_TYPE_UNKNOWN (-1) included.
  if (osType < OS_TYPE_W2K || osType > OS_TYPE_PLATFORM_WIN32_WIN31) return std::string();
  return kOsTypeNames[osType];
}

// Takes only the short words: "OS_TYPE_W2K" is not one of them and gives OS_CODE_ANY, as does an
// empty word. Unlike OsTypeFromName, it has no result for an unknown word.
int OsCodeFromWord(const std::string& word) {
  if (platform::EqualsNoCase(word, "w2k")) return OS_TYPE_W2K;
  if (platform::EqualsNoCase(word, "wxp")) return OS_TYPE_WINXP;
  return OS_CODE_ANY;
}
