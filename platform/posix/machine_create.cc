/*
 * Creates machine images on disk: a folder tree for drive C, folders for objects and devices, a
 * settings file and registry defaults. Both entry points first inspect what stands at the target,
 * then build a complete image in a hidden sibling folder and rename it into place, so a half-built
 * image does not appear under the final name. The sibling shares the target's parent because a
 * rename cannot cross file systems. EnsureImageAt accepts an image that is already there, while
 * CreateImageAt refuses one unless told to overwrite it.
 */
#include "platform/path_parts.h"
#include "platform/posix/machine_create.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/printf.h>

#include "platform/common/os_choice.h"
#include "platform/posix/machine_settings.h"
#include "platform/posix/registry_defaults.h"
#include "platform/posix/special_folder_defaults.h"

namespace platform::posix {

namespace {

// Used both for the profile folder's name and for the "user" setting, which have to agree for the
// default folders to match the tree.
constexpr const char* kDefaultUser = "Administrator";

// Folders of a fresh XP installation beyond the special folders themselves.
const char* const kExtraFolders[] = {
    "WINDOWS\\Temp",
    "WINDOWS\\system32\\drivers",
    "Documents and Settings\\All Users\\Desktop",
    "Documents and Settings\\All Users\\Start Menu\\Programs\\Startup",
};
const char* const kExtraUserFolders[] = {
    "Favorites",
    "Start Menu\\Programs\\Startup",
};
// The user's temporary folder is private to the user.
constexpr const char* kUserTemp = "Local Settings\\Temp";

std::string Errno(int err) { return std::strerror(err); }

// A path directly below the root has an empty folder part, which stands for "/".
std::string ParentOf(const std::string& path) {
  std::string folder = FolderOf(path, '/');
  return folder.empty() ? "/" : folder;
}

// A folder that cannot be opened counts as not empty, so Inspect does not offer it as a place for
// a new image.
bool IsEmptyFolder(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool empty = true;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

// mkdir -p, naming the first component that cannot be a folder.
bool MakeFolders(const std::string& path, std::string& error) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder is accepted as a folder.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    error = fmt::sprintf("%s is a file, not a folder", path);
    return false;
  }
  // Recurses upward until a component exists, then creates folders on the way back down.
  if (path != "/" && !MakeFolders(ParentOf(path), error)) return false;
  // EEXIST is accepted because another process may create the folder between the stat and this
  // call.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    error = fmt::sprintf("cannot create the folder %s: %s", path, Errno(errno));
    return false;
  }
  return true;
}

// "C:\A\B" -> root/drive_c/A/B
std::string DriveCPath(const std::string& root, const std::string& windowsPath) {
  std::string host = root + "/drive_c";
  // Skips the first two characters, the drive letter and colon, so the path must begin with them.
  std::string rest = windowsPath.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  return host + rest;
}

bool MakeWindowsFolder(const std::string& root, const std::string& windowsPath, mode_t mode,
                       std::string& error) {
  std::string host = DriveCPath(root, windowsPath);
  if (!MakeFolders(host, error)) return false;
  // mkdir's mode is cut down by the umask, so the wanted mode is set again explicitly. This
  // reaches the last folder alone; parents made on the way keep what mkdir gave them.
  if (::chmod(host.c_str(), mode) != 0) {
    error = fmt::sprintf("cannot set the rights of %s: %s", host, Errno(errno));
    return false;
  }
  return true;
}

// Expects an existing root without these subfolders, since an mkdir that finds one already there
// counts as a failure. It stops at the first error and leaves the clean-up to BuildBeside.
bool PopulateImage(const std::string& root, const std::string& os, std::string& error) {
  for (const char* sub : {"drive_c", "objects", "devices"}) {
    std::string path = root + "/" + sub;
    if (::mkdir(path.c_str(), 0755) != 0) {
      error = fmt::sprintf("cannot create the folder %s: %s", path, Errno(errno));
      return false;
    }
  }
  const std::string profile = std::string("C:\\Documents and Settings\\") + kDefaultUser + "\\";
  for (const SpecialFolderDefault& folder : SpecialFolderTable())
    if (!MakeWindowsFolder(root, DefaultSpecialFolder(folder.csidl, kDefaultUser), 0755, error))
      return false;
  for (const char* extra : kExtraFolders)
    if (!MakeWindowsFolder(root, std::string("C:\\") + extra, 0755, error)) return false;
  for (const char* extra : kExtraUserFolders)
    if (!MakeWindowsFolder(root, profile + extra, 0755, error)) return false;
  // Mode 0700 keeps other host users out; the folders above get 0755.
  if (!MakeWindowsFolder(root, profile + kUserTemp, 0700, error)) return false;

  Settings settings = {
      {"os", os},         {"user", kDefaultUser}, {"admin", "yes"},
      {"shutdown-privilege", "yes"}, {"boots", "0"},
  };
  // The settings file is what IsMachineImage looks for, so a tree without it would not be
  // recognized as an image.
  if (!WriteSettingsFile(root, settings, error)) return false;
  return WriteRegistryDefaults(root, error);
}

// Errors are ignored, so a tree that cannot be removed does not change the caller's result.
void RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Builds a complete image in a hidden folder beside hostRoot; returns its path.
bool BuildBeside(const std::string& hostRoot, const std::string& os, std::string& built,
                 std::string& error) {
  std::string parent = ParentOf(hostRoot);
  std::string folderError;
  if (!MakeFolders(parent, folderError)) {
    error = fmt::sprintf("cannot create the machine image %s: %s", hostRoot, folderError);
    return false;
  }
  // For /data/box the template is /data/.box.new-XXXXXX. mkdtemp replaces the six X in the string
  // itself and creates the folder with mode 0700, which the image root keeps after the rename.
  std::string temp = parent + "/." + BaseName(hostRoot, '/') + ".new-XXXXXX";
  if (!::mkdtemp(temp.data())) {
    error = fmt::sprintf("cannot create the machine image %s: cannot write in %s: %s", hostRoot,
                         parent, Errno(errno));
    return false;
  }
  std::string populateError;
  if (!PopulateImage(temp, os, populateError)) {
    // The partial tree goes before returning; built is set on success alone, so the caller has
    // nothing to clean up after a failure.
    RemoveTree(temp);
    error = fmt::sprintf("cannot create the machine image %s: %s", hostRoot, populateError);
    return false;
  }
  built = temp;
  return true;
}

// The first component of path that exists and is not a folder.
std::string FileInTheWay(const std::string& path) {
  // For /data/notes.txt/box it tests /data, a folder, and then /data/notes.txt, a file, which it
  // returns. The search starts at index 1 to skip the leading slash. At the last component substr
  // takes the whole path, which is also the answer when no file was found.
  std::string way;
  for (std::string::size_type at = path.find('/', 1);; at = path.find('/', at + 1)) {
    way = path.substr(0, at);
    struct stat st;
    if (::stat(way.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return way;
    if (at == std::string::npos) return path;
  }
}

// What stands at hostRoot, for the checks shared by Ensure and Create.
enum class Place { Missing, EmptyFolder, Image, Unusable };

// Fills error for Unusable alone; the callers word their own messages for the other results.
Place Inspect(const std::string& hostRoot, std::string& error) {
  struct stat st;
  if (::stat(hostRoot.c_str(), &st) != 0) {
    // ENOENT means there is room to create the image, while ENOTDIR means some component above is
    // a file, which is then looked up for the message.
    if (errno == ENOENT) return Place::Missing;
    error = errno == ENOTDIR
                ? fmt::sprintf("cannot use the machine image %s: %s is a file, not a folder",
                               hostRoot, FileInTheWay(hostRoot))
                : fmt::sprintf("cannot use the machine image %s: %s", hostRoot, Errno(errno));
    return Place::Unusable;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = fmt::sprintf("cannot use the machine image %s: it is a file, not a folder", hostRoot);
    return Place::Unusable;
  }
  // Tested before emptiness, since an image is a folder with contents. Any other folder with
  // contents is refused, so that foreign files are not mixed with an image or replaced.
  if (IsMachineImage(hostRoot)) return Place::Image;
  if (IsEmptyFolder(hostRoot)) return Place::EmptyFolder;
  error = fmt::sprintf(
      "cannot use the machine image %s: the folder is not empty and holds no machine image "
      "(no %s)",
      hostRoot, kSettingsFileName);
  return Place::Unusable;
}

}  // namespace

// Checks that a regular settings file is present, not what it contains.
bool IsMachineImage(const std::string& hostRoot) {
  struct stat st;
  return ::stat((hostRoot + "/" + kSettingsFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EnsureImageAt(const std::string& hostRoot, std::string& error) {
  switch (Inspect(hostRoot, error)) {
    case Place::Unusable: return false;
    case Place::Image:
      // Creating and replacing entries in a folder needs write and search rights. The check covers
      // the image's top folder, not the tree below it.
      if (::access(hostRoot.c_str(), R_OK | W_OK | X_OK) != 0) {
        error = fmt::sprintf("cannot use the machine image %s: it is not writable (%s)", hostRoot,
                             Errno(errno));
        return false;
      }
      return true;
    case Place::Missing:
    case Place::EmptyFolder: break;
  }
  std::string built;
  if (!BuildBeside(hostRoot, "5.1", built, error)) return false;
  // rename may replace an empty folder but not one with contents, so the missing and the empty
  // case share this path, and an image that appeared meanwhile is not overwritten.
  if (::rename(built.c_str(), hostRoot.c_str()) == 0) return true;
  // Saved first, because removing the tree can change errno.
  int err = errno;
  RemoveTree(built);
  // Another process got there first: use its image.
  if ((err == EEXIST || err == ENOTEMPTY) && IsMachineImage(hostRoot)) return true;
  error = fmt::sprintf("cannot create the machine image %s: %s", hostRoot, Errno(err));
  return false;
}

bool CreateImageAt(const std::string& hostRoot, const std::string& os, bool overwrite,
                   std::string& error) {
  // Checked before anything is built, so an unknown os leaves the disk untouched.
  common::OsChoice choice;
  if (!common::ParseOsSetting(os, choice)) {
    error = fmt::sprintf("unknown os \"%s\" (one of %s)", os, common::kOsValuesHelp);
    return false;
  }
  Place place = Inspect(hostRoot, error);
  if (place == Place::Unusable) return false;
  if (place == Place::Image && !overwrite) {
    error = fmt::sprintf("a machine image already exists at %s (--force replaces it)", hostRoot);
    return false;
  }
  std::string built;
  // The new image is complete before the old one is moved, so a failed build leaves the old one in
  // place.
  if (!BuildBeside(hostRoot, os, built, error)) return false;

  if (place != Place::Image) {
    if (::rename(built.c_str(), hostRoot.c_str()) == 0) return true;
    int err = errno;
    RemoveTree(built);
    // Unlike EnsureImageAt, an image that appeared meanwhile is a failure here: the caller asked
    // for one with this os, and the other may differ.
    error = (err == EEXIST || err == ENOTEMPTY)
                ? fmt::sprintf("a machine image appeared at %s meanwhile; nothing was changed",
                               hostRoot)
                : fmt::sprintf("cannot create the machine image %s: %s", hostRoot, Errno(err));
    return false;
  }

  // Replace: move the old image aside, put the new one in place, then drop the old one.
  std::string old = ParentOf(hostRoot) + "/." + BaseName(hostRoot, '/') + ".old-XXXXXX";
  // mkdtemp reserves a unique name by creating an empty folder, which the rename of the old image
  // then replaces.
  if (!::mkdtemp(old.data()) || ::rename(hostRoot.c_str(), old.c_str()) != 0) {
    int err = errno;
    ::rmdir(old.c_str());
    RemoveTree(built);
    error = fmt::sprintf("cannot replace the machine image %s: %s", hostRoot, Errno(err));
    return false;
  }
  // If the new image cannot take the name, the old one is moved back before the new one is
  // dropped.
  if (::rename(built.c_str(), hostRoot.c_str()) != 0) {
    int err = errno;
    ::rename(old.c_str(), hostRoot.c_str());
    RemoveTree(built);
    error = fmt::sprintf("cannot replace the machine image %s: %s", hostRoot, Errno(err));
    return false;
  }
  // Deleted last, once the new image stands under its name; leftovers that cannot be removed do
  // not turn the result into a failure.
  RemoveTree(old);
  return true;
}

}  // namespace platform::posix
