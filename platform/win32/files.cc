// File and folder operations over the Win32 file functions.
#include "platform/files.h"

#include "platform/common/pending_operations.h"
#include "platform/file_handle.h"
#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Narrow;
using win32::WidePath;

DWORD GetFileAttributes(const std::string& path) {
  return win32api::FileAttributes(WidePath(path));
}
bool SetFileAttributes(const std::string& path, DWORD attributes) {
  return win32api::SetFileAttributesTo(WidePath(path), attributes);
}
bool CreateDirectory(const std::string& path) { return win32api::MakeFolder(WidePath(path)); }
bool RemoveDirectory(const std::string& path) { return win32api::RemoveFolder(WidePath(path)); }
bool DeleteFile(const std::string& path) { return win32api::RemoveFile(WidePath(path)); }
bool MoveFile(const std::string& from, const std::string& to) {
  return win32api::MoveFileTo(WidePath(from), WidePath(to));
}
bool MoveFileEx(const std::string& from, const std::string& to, DWORD flags) {
  // The system's list is the computer's: a test root keeps its own.
  if ((flags & MOVEFILE_DELAY_UNTIL_REBOOT) && win32::ActiveTestRoot())
    return common::AppendPendingOperation(from, to, (flags & MOVEFILE_REPLACE_EXISTING) != 0);
  return win32api::MoveFileWithFlags(WidePath(from), WidePath(to), flags);
}

bool ListFolder(const std::string& folder, std::vector<FindData>& entries) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  std::vector<win32api::FolderEntry> found;
  if (!win32api::ListEntries(WidePath(pattern + "*"), found)) return false;
  entries.clear();
  for (const auto& entry : found) entries.push_back({Narrow(entry.name), entry.attributes, entry.size});
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  File file;
  uint64_t size = 0;
  // Sharing for reading only keeps other writers out while the file is open, so the size taken
  // here still holds for the read below.
  if (!file.Open(path, GENERIC_READ, FILE_SHARE_READ, Disposition::OpenExisting) || !file.Size(size))
    return false;
  // Keeps the cast below from cutting the size where size_t has 32 bits; the limit there is just
  // under 2 GiB.
  if (size > SIZE_MAX / 2) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!file.ReadExact(bytes.data(), bytes.size())) return false;
  // data changes only after the whole file has been read.
  data = std::move(bytes);
  return true;
}

// CreateAlways empties an existing file before the first byte is written, so a later failure does
// not bring the old content back. Share mode 0 keeps others out meanwhile, and a failed flush
// counts as failure.
bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  File file;
  return file.Open(path, GENERIC_WRITE, 0, Disposition::CreateAlways) && file.Write(data, size) &&
         file.Flush();
}

bool AppendToFile(const std::string& path, const void* data, size_t size) {
  // OPEN_ALWAYS with append-only access: every write lands at the end.
  win32api::Handle h = win32api::OpenFileHandle(WidePath(path), 0, FILE_SHARE_READ, 4, true);
  if (h == win32api::InvalidHandle()) return false;
  const auto* at = static_cast<const uint8_t*>(data);
  bool ok = true;
  while (ok && size > 0) {
    uint32_t chunk = size > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(size);
    ok = win32api::WriteTo(h, at, chunk);
    at += chunk;
    size -= chunk;
  }
  DWORD error = GetLastError();
  win32api::CloseAnyHandle(h);
  if (!ok) SetLastError(error);
  return ok;
}

FileAppender::~FileAppender() { Close(); }

void FileAppender::Close() {
  // path_ stays, so Append can open the file again after a Close.
  if (handle_ != -1) win32api::CloseAnyHandle(win32::H(handle_));
  handle_ = -1;
}

// Opened with reading and writing, so that the last byte can be read and a cut-off write taken
// back; others who share writing may append while it is open. Without delete sharing, the file
// cannot be deleted while it is open.
bool FileAppender::Append(const void* data, size_t size) {
  if (handle_ == -1) {
    win32api::Handle h = win32api::OpenFileHandle(WidePath(path_), GENERIC_READ | GENERIC_WRITE,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, 4, false);
    if (h == win32api::InvalidHandle()) return false;
    handle_ = win32::Slot(h);
    uint64_t length = 0;
    char last = '\n';
    uint32_t read = 0;
    endsInLine_ = win32api::FileSize(h, length) && length > 0 &&
                  win32api::ReadFromAt(h, length - 1, &last, 1, read) && read == 1 && last != '\n';
  }
  win32api::Handle h = win32::H(handle_);
  uint64_t start = 0;
  if (!win32api::SeekToEnd(h) || !win32api::FilePosition(h, start)) {
    const DWORD error = GetLastError();
    Close();
    SetLastError(error);
    return false;
  }
  std::string joined;
  if (endsInLine_ && !lineBreak_.empty()) {
    joined.assign(lineBreak_).append(static_cast<const char*>(data), size);
    data = joined.data();
    size = joined.size();
  }
  const auto* at = static_cast<const uint8_t*>(data);
  const size_t total = size;
  bool ok = true;
  while (ok && size > 0) {
    uint32_t chunk = size > (1u << 30) ? (1u << 30) : static_cast<uint32_t>(size);
    ok = win32api::WriteTo(h, at, chunk);
    at += chunk;
    size -= chunk;
  }
  if (!ok) {
    const DWORD error = GetLastError();
    win32api::CutAt(h, start);  // should a part stay, the next opening starts a new line
    Close();                    // the next append opens the file again
    SetLastError(error);
    return false;
  }
  if (total > 0) endsInLine_ = static_cast<const char*>(data)[total - 1] != '\n';
  return true;
}

}  // namespace platform
