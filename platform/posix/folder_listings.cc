/*
 * Finds a folder entry by name without regard to ASCII letter case and keeps the listings of
 * recently used folders, so repeated lookups need not read the folder again. FindNameIgnoringCase
 * passes real folders to one process-wide Listings object, whose Find applies the waiting inotify
 * notices, then fetches or builds the listing and answers from it. Where no listing can be kept,
 * the folder is read directly. One mutex guards the listings and both of their indexes.
 */
#include "platform/posix/folder_listings.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/text.h"

namespace platform::posix {

namespace {

// Looking up a seventeenth folder drops the least recently used listing and its watch.
constexpr size_t kMaxFolders = 16;
// ReadFolder hands back an empty map for a larger folder, and Get takes that as a sign not to keep
// it. A readable folder normally yields at least "." and "..", so empty is free for this use.
// Notices may take a kept listing past the limit.
constexpr size_t kMaxEntries = 10000;
// Only changes of names matter, so writes to file contents are not watched. IN_ONLYDIR makes the
// watch fail if the path no longer leads to a folder.
constexpr uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Names by their folded spelling; each set is in byte order, so its first name is the answer.
using Names = std::unordered_map<std::string, std::set<std::string>>;

// With names it collects all entries; with wanted it leaves the first match in byte order in
// found. If README and Readme both exist, "readme" gives README, as 'E' sorts before 'e'. The
// result tells whether a match was found, or without wanted, whether the folder could be opened.
bool ReadFolder(const std::string& folder, Names* names, const std::string* wanted,
                std::string* found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  bool any = false;
  size_t count = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (names) {
      (*names)[ToLowerAscii(entry->d_name)].insert(entry->d_name);
      ++count;
    }
    // Until the first match, found may hold the caller's old text, so any is tested before
    // comparing with it.
    if (wanted && EqualsNoCase(entry->d_name, *wanted) && (!any || found->compare(entry->d_name) > 0)) {
      *found = entry->d_name;
      any = true;
    }
  }
  ::closedir(dir);
  if (names && count > kMaxEntries) names->clear();
  return wanted ? any : true;
}

class Listings {
 public:
  bool Find(const std::string& folder, const struct stat& st, const std::string& name,
            std::string& found) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Ready()) return ReadFolder(folder, nullptr, &name, &found);
    // Must come before Get: it may drop listings, which would leave a pointer taken earlier
    // dangling.
    Drain();
    Listing* listing = Get(folder, st);
    if (!listing) return ReadFolder(folder, nullptr, &name, &found);
    auto it = listing->names.find(ToLowerAscii(name));
    // Drain removes names but leaves the emptied set in the map, so an empty set also means no
    // such entry.
    if (it == listing->names.end() || it->second.empty()) return false;
    found = *it->second.begin();
    return true;
  }

 private:
  struct Listing {
    std::string folder;
    dev_t dev = 0;
    ino_t ino = 0;
    int wd = -1;
    Names names;
  };

  bool Ready() {
    // -2 means not tried yet. A failure leaves -1, so it is not retried and lookups read the
    // folder from then on. IN_NONBLOCK lets Drain stop at an empty queue.
    if (m_fd == -2) m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return m_fd >= 0;
  }

  // Applies every notice that has arrived: afterwards each kept listing is what its folder holds.
  void Drain() {
    alignas(struct inotify_event) char buffer[64 * 1024];
    for (;;) {
      ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) return;  // EAGAIN: nothing more
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const struct inotify_event*>(p);
        // Steps over the header and the padded name before any continue below can skip the rest.
        p += sizeof(struct inotify_event) + event->len;
        // Notices were lost, so any listing may be out of date; all are dropped and read again
        // when needed.
        if (event->mask & IN_Q_OVERFLOW) {
          DropAll();
          continue;
        }
        auto it = m_byWatch.find(event->wd);
        // Notices of a watch already removed can still be in the queue.
        if (it == m_byWatch.end()) continue;
        Listing& listing = *it->second;
        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
          Drop(it->second);
          continue;
        }
        if (event->len == 0) continue;
        const std::string entry(event->name);
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          // Sets make repeats harmless: an entry created between the watch and the first read is
          // both read and reported.
          listing.names[ToLowerAscii(entry)].insert(entry);
        } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
          auto names = listing.names.find(ToLowerAscii(entry));
          if (names != listing.names.end()) names->second.erase(entry);
        }
      }
      // A read hands out every notice that fits; one that left room emptied the queue.
      if (static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
    }
  }

  // Returns null when the folder cannot be kept; Find then reads it directly.
  Listing* Get(const std::string& folder, const struct stat& st) {
    auto it = m_byFolder.find(folder);
    if (it != m_byFolder.end()) {
      // The same path may lead to another folder now (a folder above it was renamed).
      if (it->second->dev == st.st_dev && it->second->ino == st.st_ino) {
        // Splicing moves the element without invalidating the iterators held in the two maps.
        m_order.splice(m_order.begin(), m_order, it->second);
        return &*it->second;
      }
      Drop(it->second);
    }
    if (m_order.size() >= kMaxFolders) Drop(std::prev(m_order.end()));
    // Watch first, then read: a change in between is applied on top by the next Drain.
    int wd = ::inotify_add_watch(m_fd, folder.c_str(), kWatched);
    // The kernel returns the same descriptor for a folder that is already watched, so a known one
    // means the folder is kept under another path. A watch belongs to one listing, so no second is
    // made.
    if (wd < 0 || m_byWatch.count(wd)) {
      if (wd >= 0 && !m_byWatch.count(wd)) ::inotify_rm_watch(m_fd, wd);
      return nullptr;
    }
    m_order.push_front(Listing{folder, st.st_dev, st.st_ino, wd, {}});
    auto listing = m_order.begin();
    if (!ReadFolder(folder, &listing->names, nullptr, nullptr) || listing->names.empty()) {
      ::inotify_rm_watch(m_fd, wd);
      m_order.erase(listing);
      return nullptr;
    }
    m_byFolder[folder] = listing;
    m_byWatch[wd] = listing;
    return &*listing;
  }

  // The iterator is taken by value because callers pass it->second, whose map entry is erased here
  // before the list element.
  void Drop(std::list<Listing>::iterator listing) {
    ::inotify_rm_watch(m_fd, listing->wd);
    m_byWatch.erase(listing->wd);
    auto byFolder = m_byFolder.find(listing->folder);
    if (byFolder != m_byFolder.end() && byFolder->second == listing) m_byFolder.erase(byFolder);
    m_order.erase(listing);
  }

  void DropAll() {
    while (!m_order.empty()) Drop(m_order.begin());
  }

  std::mutex m_mutex;
  int m_fd = -2;
  std::list<Listing> m_order;  // most recently used first
  std::map<std::string, std::list<Listing>::iterator> m_byFolder;
  std::map<int, std::list<Listing>::iterator> m_byWatch;
};

Listings& TheListings() {
  // Never deleted, so lookups during static destruction still find it.
  static Listings* listings = new Listings();  // lives as long as the process
  return *listings;
}

}  // namespace

bool FindNameIgnoringCase(const std::string& folder, const struct stat* folderStat,
                          const std::string& name, std::string& found) {
  struct stat st;
  if (!folderStat) {
    if (::lstat(folder.c_str(), &st) != 0) return false;
    folderStat = &st;
  }
  // lstat does not follow links, so a link to a folder is read directly: its device and inode
  // would identify the link, not the folder behind it.
  if (!S_ISDIR(folderStat->st_mode)) return ReadFolder(folder, nullptr, &name, &found);
  return TheListings().Find(folder, *folderStat, name, found);
}

}  // namespace platform::posix
