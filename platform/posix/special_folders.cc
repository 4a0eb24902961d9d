/*
 * Answers where a Windows special folder lies, from one fixed table and the settings of the
 * selected machine image. A folder number is turned into a settings key; an override found under
 * that key wins, the removed marker makes the call fail, and otherwise the default path is built
 * from the table row and, for per-user folders, the user setting. The lookups between numbers and
 * names go through the same table, so a row added there reaches all of them.
 */
#include "platform/special_folders.h"

#include "platform/errors.h"
#include "platform/machine.h"
#include "platform/posix/errno_map.h"
#include "platform/posix/machine_settings.h"
#include "platform/posix/special_folder_defaults.h"

namespace platform {

namespace posix {

namespace {

// The part of the default path that comes before FolderRow::rest: the C: root, the user's profile
// or the All Users profile.
enum class Base { Drive, User, AllUsers };

struct FolderRow {
  int csidl;
  const char* name;
  Base base;
  // Relative to the base, without a leading or trailing backslash, because DefaultSpecialFolder
  // puts in the separator and adds nothing after it.
  const char* rest;
};

// Keep the rows in ascending order of number, as KnownCsidls returns them as they stand. The name
// is also part of the settings key, so renaming one would cut off overrides already stored under
// it. CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY share a default path but have separate keys, so
// each is overridden on its own.
const FolderRow kFolders[] = {
    {CSIDL_DESKTOP, "CSIDL_DESKTOP", Base::User, "Desktop"},
    {CSIDL_PROGRAMS, "CSIDL_PROGRAMS", Base::User, "Start Menu\\Programs"},
    {CSIDL_PERSONAL, "CSIDL_PERSONAL", Base::User, "My Documents"},
    {CSIDL_STARTMENU, "CSIDL_STARTMENU", Base::User, "Start Menu"},
    {CSIDL_MYMUSIC, "CSIDL_MYMUSIC", Base::User, "My Documents\\My Music"},
    {CSIDL_DESKTOPDIRECTORY, "CSIDL_DESKTOPDIRECTORY", Base::User, "Desktop"},
    {CSIDL_COMMON_STARTMENU, "CSIDL_COMMON_STARTMENU", Base::AllUsers, "Start Menu"},
    {CSIDL_COMMON_PROGRAMS, "CSIDL_COMMON_PROGRAMS", Base::AllUsers, "Start Menu\\Programs"},
    {CSIDL_APPDATA, "CSIDL_APPDATA", Base::User, "Application Data"},
    {CSIDL_LOCAL_APPDATA, "CSIDL_LOCAL_APPDATA", Base::User, "Local Settings\\Application Data"},
    {CSIDL_INTERNET_CACHE, "CSIDL_INTERNET_CACHE", Base::User,
     "Local Settings\\Temporary Internet Files"},
    {CSIDL_COOKIES, "CSIDL_COOKIES", Base::User, "Cookies"},
    {CSIDL_HISTORY, "CSIDL_HISTORY", Base::User, "Local Settings\\History"},
    {CSIDL_COMMON_APPDATA, "CSIDL_COMMON_APPDATA", Base::AllUsers, "Application Data"},
    {CSIDL_WINDOWS, "CSIDL_WINDOWS", Base::Drive, "WINDOWS"},
    {CSIDL_SYSTEM, "CSIDL_SYSTEM", Base::Drive, "WINDOWS\\system32"},
    {CSIDL_PROGRAM_FILES, "CSIDL_PROGRAM_FILES", Base::Drive, "Program Files"},
    {CSIDL_MYPICTURES, "CSIDL_MYPICTURES", Base::User, "My Documents\\My Pictures"},
    {CSIDL_PROGRAM_FILES_COMMON, "CSIDL_PROGRAM_FILES_COMMON", Base::Drive,
     "Program Files\\Common Files"},
    {CSIDL_COMMON_DOCUMENTS, "CSIDL_COMMON_DOCUMENTS", Base::AllUsers, "Documents"},
    {CSIDL_COMMON_ADMINTOOLS, "CSIDL_COMMON_ADMINTOOLS", Base::AllUsers,
     "Start Menu\\Programs\\Administrative Tools"},
    {CSIDL_ADMINTOOLS, "CSIDL_ADMINTOOLS", Base::User,
     "Start Menu\\Programs\\Administrative Tools"},
    {CSIDL_RESOURCES, "CSIDL_RESOURCES", Base::Drive, "WINDOWS\\Resources"},
    {CSIDL_RESOURCES_LOCALIZED, "CSIDL_RESOURCES_LOCALIZED", Base::Drive,
     "WINDOWS\\Resources\\0409"},
};

// The result points into the static table and stays valid for the whole run; null means an unknown
// number.
const FolderRow* FindRow(int csidl) {
  for (const FolderRow& row : kFolders)
    if (row.csidl == csidl) return &row;
  return nullptr;
}

}  // namespace

const std::vector<SpecialFolderDefault>& SpecialFolderTable() {
  // Built once, on the first call, and thread-safe as a local static. The names are string
  // literals, so copying the pointers is enough.
  static const std::vector<SpecialFolderDefault> table = [] {
    std::vector<SpecialFolderDefault> t;
    for (const FolderRow& row : kFolders) t.push_back({row.csidl, row.name});
    return t;
  }();
  return table;
}

// For example, CSIDL_APPDATA for the user Administrator gives C:\Documents and
// Settings\Administrator\Application Data. The user name matters only for Base::User rows.
std::string DefaultSpecialFolder(int csidl, const std::string& user) {
  const FolderRow* row = FindRow(csidl);
  if (!row) return "";
  switch (row->base) {
    case Base::Drive:
      return std::string("C:\\") + row->rest;
    case Base::User:
      return "C:\\Documents and Settings\\" + user + "\\" + row->rest;
    case Base::AllUsers:
      return std::string("C:\\Documents and Settings\\All Users\\") + row->rest;
  }
  // Not reached while the switch handles each Base value; a new value needs its own case.
  return "";
}

std::string FolderSettingKey(int csidl) {
  const FolderRow* row = FindRow(csidl);
  return row ? std::string("folder.") + row->name : std::string();
}

}  // namespace posix

bool SHGetSpecialFolderPath(int csidl, std::string& path) {
  std::string key = posix::FolderSettingKey(csidl);
  // An empty key means that the number has no row, so it is refused before the machine's settings
  // are touched.
  if (key.empty()) return posix::Fail(ERROR_INVALID_PARAMETER);
  // One read of the settings for both the folder and the user it may belong to.
  posix::Settings settings;
  std::string error;
  // A failure here does not fail the call. If there is no machine, settings stays empty and the
  // defaults for Administrator are used.
  if (EnsureMachine(error)) posix::ReadSettingsCached(MachineRoot(), settings, error);
  std::string value = posix::FindSetting(settings, key, "");
  // Returns before path is assigned, so the caller's string keeps its old value on failure.
  if (value == posix::kRemovedFolder) return posix::Fail(ERROR_FILE_NOT_FOUND);
  path = value.empty()
             ? posix::DefaultSpecialFolder(csidl, posix::FindSetting(settings, "user", "Administrator"))
             : value;
  return true;
}

int CsidlFromName(const std::string& name) {
  // The comparison is exact, including case; a name without a row gives -1.
  for (const auto& row : posix::SpecialFolderTable())
    if (name == row.name) return row.csidl;
  return -1;
}

std::string CsidlName(int csidl) {
  for (const auto& row : posix::SpecialFolderTable())
    if (row.csidl == csidl) return row.name;
  return "";
}

std::vector<int> KnownCsidls() {
  std::vector<int> numbers;
  for (const auto& row : posix::SpecialFolderTable()) numbers.push_back(row.csidl);
  return numbers;  // the table is in ascending order
}

}  // namespace platform
