#pragma once
// Creation of machine images on disk (internal to platform/posix). An image is built in a
// hidden folder beside its place and renamed into it, so nobody ever sees half an image and
// several processes starting on a missing image at once end up sharing one.
#include <string>

namespace platform::posix {

// True when hostRoot is a folder holding a settings file.
bool IsMachineImage(const std::string& hostRoot);

// Makes sure an image exists at hostRoot (an absolute path): uses the one there, creates a
// fresh Windows XP image when nothing (or an empty folder) is there. A file in the way, a
// folder that is not an image, or no rights give a message naming the path.
bool EnsureImageAt(const std::string& hostRoot, std::string& error);

// A fresh image with the given os setting; replaces an existing image when overwrite is set.
bool CreateImageAt(const std::string& hostRoot, const std::string& os, bool overwrite,
                   std::string& error);

}  // namespace platform::posix
