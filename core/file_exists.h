#pragma once
// Whether a file is there. Never throws.
#include <string>

// The path's attributes can be read and it is not a folder.
bool FileExists(const std::string& path);
