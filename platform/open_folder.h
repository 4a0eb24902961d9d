#pragma once
// A folder that files are written into one after another (the target folder of a run of
// package records): its path is translated once, the folder is held open, and names are looked
// up in a listing of it held with it, so that a new file costs its own create and nothing more.
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/file_handle.h"

namespace platform {

class OpenFolder {
 public:
  OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  OpenFolder(OpenFolder&&) noexcept;
  OpenFolder& operator=(OpenFolder&&) noexcept;
  ~OpenFolder();

  // Opens an existing folder (a Windows-form or host path, translated as File::Open does) and
  // reads its listing. False with the last error: ERROR_PATH_NOT_FOUND when it is missing,
  // ERROR_DIRECTORY when it is no folder.
  bool Open(const std::string& path);
  bool IsOpen() const;
  void Close();
  const std::string& GetPath() const;  // as given to Open

  // File::Open(path + "\" + name, GENERIC_WRITE, share, CreateAlways), relative to the held
  // folder: the name is matched without regard to letter case in the held listing, and a
  // file made here joins it. The same results and last errors as File::Open, with
  // ERROR_PATH_NOT_FOUND when the folder has been removed since it was opened.
  // The listing knows only what was there at Open and what was made here: after changing the
  // folder in another way (a move, a deletion), Close it and open it again.
  bool CreateAlways(const std::string& name, DWORD share, File& file);

  // For files made on other threads. Whether CreateAlways of name would surely make a new file
  // of exactly that name: a plain name, short enough, with no spelling of it listed.
  bool WouldCreateNew(const std::string& name) const;
  // Enters name in the listing, as if CreateAlways had made it (the caller makes it with
  // CreateNew, or removes it again).
  void Note(const std::string& name);
  // Makes a new file of exactly this name (a plain one), writable, others may read: false with
  // ERROR_FILE_EXISTS when there is one, else as CreateAlways. Safe on several threads at once,
  // also beside the calls above on the thread that owns the folder; the listing is not touched.
  bool CreateNew(const std::string& name, File& file) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
