// The Windows build has no folder watch: the cases that use one stay on Linux
// (GLAVEN_LINUX_ONLY_TESTS); one that comes here by mistake fails loudly.
#include "testing/folder_watch.h"

#include <stdexcept>

namespace testing_support {

FolderWatch::FolderWatch(const std::string& hostFolder) {
  throw std::runtime_error("no folder watch on Windows (inotify): cannot watch " + hostFolder);
}

FolderWatch::~FolderWatch() = default;

std::set<std::string> FolderWatch::Names() { return names_; }

}  // namespace testing_support
