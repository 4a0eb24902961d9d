/*
 * Asks the platform for a special folder and turns its failure into an empty path.
 */
#include "core/special_folder_path.h"

#include "platform/special_folders.h"

std::string GetSpecialFolderPath(int csidl) {
  std::string path;
  if (!platform::SHGetSpecialFolderPath(csidl, path)) return "";
  return path;
}
