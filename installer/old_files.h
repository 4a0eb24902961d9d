#pragma once
// Files moved aside for the next restart to delete (an update, the in-use cleanup tool).
#include <string>
#include <unordered_set>

// The deletion of a moved-aside file is recorded before the file is renamed, so that a run
// killed in between leaves at most a deletion of a name that is not there, never an "_old" file
// that nothing deletes. One per run: it knows which deletions the run has recorded.
class COldFiles {
 public:
  // Moves path aside to path + "_old". A file that holds that name (left by an earlier run, or
  // moved aside earlier in this run) is deleted first; when it cannot be, its deletion is
  // recorded instead and the next free name is taken ("_old2", "_old3", ...). False with the
  // last error when path stays where it is (its deletion not recorded, no name free, or the
  // rename refused).
  bool MoveAside(const std::string& path, std::string* oldPath = nullptr);

 private:
  bool ScheduleDeletion(const std::string& path);

  std::unordered_set<std::string> m_scheduled;
};
