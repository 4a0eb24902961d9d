#pragma once
// Small stateless helpers over the platform, shared by the installer and the builder.
// None of them throws; each reports by its result.
#include <string>

#include "platform/errors.h"

// The calling user's token is a member of BUILTIN\Administrators.
bool IsUserAdmin();

// The special folder's path without trailing backslash; empty when the system has none.
// The folder is never created.
std::string GetSpecialFolderPath(int csidl);

// The path's attributes can be read and it is not a folder.
bool FileExists(const std::string& path);

// Creates every missing folder of path, left to right; true when the whole path is a folder.
bool CreateFolderTree(const std::string& path);

// A shell shortcut to target (made a full path) with the description; the platform's result
// code, negative on failure.
platform::HRESULT CreateShortcut(const std::string& target, const std::string& description,
                                 const std::string& shortcutFile);

// Calls the DLL's DllRegisterServer: its result; -1 when the DLL cannot be loaded, -2 when it
// has no such export.
int RegisterComServer(const std::string& dllPath);
