#pragma once
// Special folders (CSIDL) of the image: Windows XP English defaults, each one overridable or
// removable per image.
#include <string>
#include <vector>

namespace platform {

constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_MYMUSIC = 13;
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_COMMON_STARTMENU = 22;
constexpr int CSIDL_COMMON_PROGRAMS = 23;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_INTERNET_CACHE = 32;
constexpr int CSIDL_COOKIES = 33;
constexpr int CSIDL_HISTORY = 34;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_SYSTEM = 37;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_MYPICTURES = 39;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;
constexpr int CSIDL_COMMON_DOCUMENTS = 46;
constexpr int CSIDL_COMMON_ADMINTOOLS = 47;
constexpr int CSIDL_ADMINTOOLS = 48;
constexpr int CSIDL_RESOURCES = 56;
constexpr int CSIDL_RESOURCES_LOCALIZED = 57;

// SHGetSpecialFolderPath without creating the folder: Windows-form path without trailing
// backslash; false when the image has no such folder (unknown number, or removed).
bool SHGetSpecialFolderPath(int csidl, std::string& path);

// "CSIDL_PROGRAM_FILES" <-> 38; -1 / empty for names and numbers the image does not know.
int CsidlFromName(const std::string& name);
std::string CsidlName(int csidl);
// Every folder number the image knows, in ascending order.
std::vector<int> KnownCsidls();

}  // namespace platform
