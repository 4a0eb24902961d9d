/*
 * Makes each parent before its child and stops at the first prefix that cannot be a folder;
 * folders made until then stay.
 */
#include "core/folder_tree.h"

#include "platform/files.h"

namespace {

bool IsFolder(const std::string& path) {
  const platform::DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// CreateDirectory, where a folder already standing there counts as success.
bool MakeFolder(const std::string& path) {
  return platform::CreateDirectory(path) || IsFolder(path);
}

}  // namespace

bool CreateFolderTree(const std::string& path) {
  if (IsFolder(path)) return true;
  // For C:\A\B the prefixes are C: and C:\A, and the whole path follows after the loop.
  for (std::string::size_type at = path.find('\\'); at != std::string::npos;
       at = path.find('\\', at + 1)) {
    if (!MakeFolder(path.substr(0, at))) return false;
  }
  return MakeFolder(path);
}
