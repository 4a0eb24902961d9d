// The Windows XP English special folders.
#include "platform/common/xp_folders.h"

#include "platform/special_folders.h"

namespace platform::common {

namespace {

// Selects the prefix DefaultSpecialFolder puts before a row's rest: the drive root, the given
// user's profile or the All Users profile.
enum class Base { Drive, User, AllUsers };

// A path is kept in two parts, so that a row needs no user name until it is looked up.
struct FolderRow {
  int csidl;
  const char* name;
  Base base;
  // Relative to base and without a leading backslash, because each prefix already ends in one.
  const char* rest;
};

// Keep the rows in ascending csidl order: SpecialFolderTable copies them without sorting, and its
// declaration promises that order. Two numbers may share a path, as CSIDL_DESKTOP and
// CSIDL_DESKTOPDIRECTORY do.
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

// The result points into the static table, so it stays valid and is not the caller's to free;
// nullptr means the number has no row.
const FolderRow* FindRow(int csidl) {
  for (const FolderRow& row : kFolders)
    if (row.csidl == csidl) return &row;
  return nullptr;
}

}  // namespace

const std::vector<SpecialFolderDefault>& SpecialFolderTable() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. C++ runs this initialization once even when several threads arrive together.
  static const std::vector<SpecialFolderDefault> table = [] {
    std::vector<SpecialFolderDefault> t;
    for (const FolderRow& row : kFolders) t.push_back({row.csidl, row.name});
    return t;
  }();
  return table;
}

// CSIDL_MYMUSIC for "Administrator" gives C:\Documents and Settings\Administrator\My Documents\My
// Music. The user matters only for Base::User rows and is inserted unchanged.
std::string DefaultSpecialFolder(int csidl, const std::string& user) {
  const FolderRow* row = FindRow(csidl);
  if (!row) return "";
  switch (row->base) {
    case Base::Drive:
      // The std::string is needed here, as two char pointers cannot be added.
      return std::string("C:\\") + row->rest;
    case Base::User:
      return "C:\\Documents and Settings\\" + user + "\\" + row->rest;
    case Base::AllUsers:
      return std::string("C:\\Documents and Settings\\All Users\\") + row->rest;
  }
  return "";
}

}  // namespace platform::common
