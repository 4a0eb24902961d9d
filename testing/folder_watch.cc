/*
 * Lets inotify queue the creations in and moves into one folder, and gathers their names into a
 * set whenever Names() is called, so a file already gone again still counts.
 */
#include "testing/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

FolderWatch::FolderWatch(const std::string& hostFolder)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0 || inotify_add_watch(fd_, hostFolder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
    throw std::runtime_error("cannot watch " + hostFolder);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) close(fd_);
}

std::set<std::string> FolderWatch::Names() {
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    // The descriptor does not block: an empty queue gives -1, which ends the loop.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if (event->len > 0) names_.insert(event->name);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
  return names_;
}

}  // namespace testing_support
