#pragma once
// Making every folder of a path. Never throws.
#include <string>

// Creates every missing folder of path, left to right; true when the whole path is a folder.
bool CreateFolderTree(const std::string& path);
