#pragma once
// File and folder operations on Windows-form (or host) paths, with Windows results and error
// codes. The read-only attribute is the owner's write bit: a read-only file refuses deletion
// and overwriting. Names that Windows would run (.exe, .com, .bat) are created executable.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"

namespace platform {

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

DWORD GetFileAttributes(const std::string& path);
bool SetFileAttributes(const std::string& path, DWORD attributes);

bool CreateDirectory(const std::string& path);  // ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND
bool RemoveDirectory(const std::string& path);  // ERROR_DIR_NOT_EMPTY
bool DeleteFile(const std::string& path);       // ERROR_ACCESS_DENIED when read-only

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
// MoveFile fails with ERROR_ALREADY_EXISTS when the target exists.
bool MoveFile(const std::string& from, const std::string& to);
// With MOVEFILE_DELAY_UNTIL_REBOOT the move (or, with an empty target, the deletion) is recorded
// in PendingFileRenameOperations and carried out by the next restart of the image.
bool MoveFileEx(const std::string& from, const std::string& to, DWORD flags);

struct FindData {
  std::string name;
  DWORD attributes = 0;
  uint64_t size = 0;
};
// FindFirstFile/FindNextFile over "folder\*": every entry, "." and ".." included.
bool ListFolder(const std::string& folder, std::vector<FindData>& entries);

// Reads or writes a whole file (key files, small texts).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// Opens the file for appending (creating it when missing), writes the bytes at its end and
// closes it: no handle stays open between two calls (the setup log). A read-only file refuses.
bool AppendToFile(const std::string& path, const void* data, size_t size);

// One file kept open for appending (the setup log of a run): the first Append opens it (as
// AppendToFile does, creating it when missing) and checks once that it is a writable file; each
// Append after that is one write at the file's end, so a crash cuts the file only between two
// of them. A file that does not open loses that append, and the next one tries again; so does
// every append after the process turns to another image. Closed by the destructor.
class FileAppender {
 public:
  // lineBreak goes before the first append after each opening of a file that ends inside a
  // line (cut off by an earlier run), in the same write, so that what is appended starts a
  // line of its own.
  explicit FileAppender(std::string path, std::string lineBreak = "")
      : path_(std::move(path)), lineBreak_(std::move(lineBreak)) {}
  ~FileAppender();
  FileAppender(const FileAppender&) = delete;
  FileAppender& operator=(const FileAppender&) = delete;

  // The whole of data, or nothing: a write that the disk cuts short is taken back (the file
  // is cut back to where it ended) and the append fails with the last error.
  bool Append(const void* data, size_t size);
  const std::string& GetPath() const { return path_; }
  // The open file cannot be deleted (no delete sharing: ERROR_SHARING_VIOLATION). Whether it
  // was deleted all the same, from outside the image's services; the appends after that went
  // to a new file of the same name.
  bool WasDeletedWhileOpen() const { return deleted_; }

 private:
  void Close();

  std::string path_;
  std::string lineBreak_;
  std::string root_;        // the image the open file lies in
  int handle_ = -1;         // the open file (a descriptor, or a Windows handle in the int)
  bool endsInLine_ = false;  // the open file's last byte is no line feed
  bool deleted_ = false;
};

}  // namespace platform
