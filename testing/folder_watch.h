#pragma once
// The names that appear in a folder while a test watches it (inotify): every file created or
// moved in, however briefly it stayed.
#include <set>
#include <string>

namespace testing_support {

class FolderWatch {
 public:
  explicit FolderWatch(const std::string& hostFolder);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // The names seen so far.
  std::set<std::string> Names();

 private:
  int fd_ = -1;
  std::set<std::string> names_;
};

}  // namespace testing_support
