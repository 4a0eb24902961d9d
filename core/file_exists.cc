/*
 * Decides from one attribute query, without opening the file; a query that fails counts as no
 * file.
 */
#include "core/file_exists.h"

#include "platform/files.h"

bool FileExists(const std::string& path) {
  const platform::DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}
