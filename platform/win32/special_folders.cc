// Special folders as the system gives them.
#include "platform/special_folders.h"

#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

namespace {

// Ties a folder number to the spelling of its constant, so that the same rows serve the lookups in
// both directions.
struct Folder {
  int csidl;
  const char* name;
};

// In ascending order of number.
const Folder kFolders[] = {
    {CSIDL_DESKTOP, "CSIDL_DESKTOP"},
    {CSIDL_PROGRAMS, "CSIDL_PROGRAMS"},
    {CSIDL_PERSONAL, "CSIDL_PERSONAL"},
    {CSIDL_STARTMENU, "CSIDL_STARTMENU"},
    {CSIDL_MYMUSIC, "CSIDL_MYMUSIC"},
    {CSIDL_DESKTOPDIRECTORY, "CSIDL_DESKTOPDIRECTORY"},
    {CSIDL_COMMON_STARTMENU, "CSIDL_COMMON_STARTMENU"},
    {CSIDL_COMMON_PROGRAMS, "CSIDL_COMMON_PROGRAMS"},
    {CSIDL_APPDATA, "CSIDL_APPDATA"},
    {CSIDL_LOCAL_APPDATA, "CSIDL_LOCAL_APPDATA"},
    {CSIDL_INTERNET_CACHE, "CSIDL_INTERNET_CACHE"},
    {CSIDL_COOKIES, "CSIDL_COOKIES"},
    {CSIDL_HISTORY, "CSIDL_HISTORY"},
    {CSIDL_COMMON_APPDATA, "CSIDL_COMMON_APPDATA"},
    {CSIDL_WINDOWS, "CSIDL_WINDOWS"},
    {CSIDL_SYSTEM, "CSIDL_SYSTEM"},
    {CSIDL_PROGRAM_FILES, "CSIDL_PROGRAM_FILES"},
    {CSIDL_MYPICTURES, "CSIDL_MYPICTURES"},
    {CSIDL_PROGRAM_FILES_COMMON, "CSIDL_PROGRAM_FILES_COMMON"},
    {CSIDL_COMMON_DOCUMENTS, "CSIDL_COMMON_DOCUMENTS"},
    {CSIDL_COMMON_ADMINTOOLS, "CSIDL_COMMON_ADMINTOOLS"},
    {CSIDL_ADMINTOOLS, "CSIDL_ADMINTOOLS"},
    {CSIDL_RESOURCES, "CSIDL_RESOURCES"},
    {CSIDL_RESOURCES_LOCALIZED, "CSIDL_RESOURCES_LOCALIZED"},
};

}  // namespace

// The number goes straight to the system without a look at kFolders, so one missing from the table
// can still give a path. On failure path is unchanged.
bool SHGetSpecialFolderPath(int csidl, std::string& path) {
  std::wstring folder;
  if (!win32api::SpecialFolder(csidl, folder)) return false;
  path = win32::Narrow(folder);
  return true;
}

// The comparison is exact, case included. Unknown names give -1 and not 0, because 0 is
// CSIDL_DESKTOP.
int CsidlFromName(const std::string& name) {
  for (const Folder& f : kFolders)
    if (name == f.name) return f.csidl;
  return -1;
}

// A number outside the table gives an empty text.
std::string CsidlName(int csidl) {
  for (const Folder& f : kFolders)
    if (f.csidl == csidl) return f.name;
  return "";
}

// Follows the table, so the numbers come out ascending as long as its rows are kept in order.
std::vector<int> KnownCsidls() {
  std::vector<int> numbers;
  for (const Folder& f : kFolders) numbers.push_back(f.csidl);
  return numbers;
}

}  // namespace platform
