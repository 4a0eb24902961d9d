// Open files over Win32 file handles. The handle sits in the int member: kernel handles carry
// 32 significant bits on 64-bit Windows too (so that 32- and 64-bit processes can share them).
#include "platform/file_handle.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/win32/handle_slot.h"
#include "platform/win32/test_root.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32_api.h"

namespace platform {

using win32::Fail;
using win32::H;
using win32::Slot;

namespace {

// Win32 reads and writes take 32-bit counts, so one call moves at most 1 GiB and the callers loop
// for the rest.
uint32_t Chunk(size_t size) { return static_cast<uint32_t>(std::min<size_t>(size, 1u << 30)); }

}  // namespace

// ---- MappedView ----

MappedView::~MappedView() {
  // base_ is the address the system mapped and the one to unmap; data_ may lie further in. An
  // empty view has no base_ and nothing to release.
  if (base_) win32api::UnmapView(base_);
  base_ = nullptr;
  length_ = 0;
  data_ = nullptr;
  size_ = 0;
}

// ---- File ----

void File::Close() {
  // A handle_ of -1 means closed, so closing twice does no harm.
  if (handle_ >= 0) win32api::CloseAnyHandle(H(handle_));
  handle_ = -1;
  openSize_ = 0;
}

// A file held before is closed even if this open then fails. The new handle is stored only after
// every check has passed, so each failure leaves the object closed and must close h itself.
bool File::Open(const std::string& path, DWORD access, DWORD share, Disposition disposition,
                DWORD flags) {
  Close();
  if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (!(access & (GENERIC_READ | GENERIC_WRITE))) return Fail(ERROR_INVALID_PARAMETER);
  // CreateFile's dispositions, CREATE_NEW (1) to TRUNCATE_EXISTING (5), in the enum's order.
  uint32_t how = static_cast<uint32_t>(disposition) + 1;
  const bool ownerOnly = (flags & FILE_FLAG_OWNER_ONLY) != 0;
  win32api::Handle h =
      win32api::OpenFileHandle(win32::WidePath(path), access, share, how, false, ownerOnly);
  if (h == win32api::InvalidHandle()) return false;
  // Read at once, since the calls below may overwrite the last error.
  DWORD opened = GetLastError();  // ERROR_ALREADY_EXISTS for CreateAlways/OpenAlways
  // A device or a pipe is no file to read or write (reading NUL or CON would never end well).
  if (!win32api::IsDiskFile(h)) {
    win32api::CloseAnyHandle(h);
    return Fail(ERROR_ACCESS_DENIED);
  }
  // Works on the open handle, so it also covers a file that existed already and kept its own
  // permissions.
  if (ownerOnly && !win32api::RestrictToOwner(h)) {
    // Saved before the handle is closed, as closing may change the last error.
    DWORD error = GetLastError();
    win32api::CloseAnyHandle(h);
    return Fail(error);
  }
  uint64_t size = 0;  // what CREATE_NEW, CREATE_ALWAYS and TRUNCATE_EXISTING leave
  const bool kept = disposition == Disposition::OpenExisting || disposition == Disposition::OpenAlways;
  if (kept && !win32api::FileSize(h, size)) {
    DWORD error = GetLastError();
    win32api::CloseAnyHandle(h);
    return Fail(error);
  }
  handle_ = Slot(h);
  openSize_ = size;
  SetLastError(opened == ERROR_ALREADY_EXISTS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return true;
}

// Loops until the buffer is full or the file ends, so success with read below size means end of
// file. On an error, read still counts the bytes that arrived before it.
bool File::Read(void* buffer, size_t size, size_t& read) {
  read = 0;
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  auto* p = static_cast<uint8_t*>(buffer);
  while (read < size) {
    uint32_t n = 0;
    if (!win32api::ReadFrom(H(handle_), p + read, Chunk(size - read), n)) return false;
    if (n == 0) break;
    read += n;
  }
  return true;
}

bool File::ReadAt(uint64_t offset, void* buffer, size_t size, size_t& read) {
  read = 0;
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  // File offsets are signed 64-bit in Win32; a larger value would turn negative.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(ERROR_NEGATIVE_SEEK);
  auto* p = static_cast<uint8_t*>(buffer);
  while (read < size) {
    uint32_t n = 0;
    if (!win32api::ReadFromAt(H(handle_), offset + read, p + read, Chunk(size - read), n)) return false;
    if (n == 0) break;
    read += n;
  }
  return true;
}

// A failure part way leaves the earlier chunks in the file.
bool File::Write(const void* data, size_t size) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    uint32_t n = Chunk(size);
    if (!win32api::WriteTo(H(handle_), p, n)) return false;
    p += n;
    size -= n;
  }
  return true;
}

bool File::Seek(uint64_t offset) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  if (offset > static_cast<uint64_t>(INT64_MAX)) return Fail(ERROR_NEGATIVE_SEEK);
  return win32api::SeekTo(H(handle_), offset);
}

bool File::Position(uint64_t& offset) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  return win32api::FilePosition(H(handle_), offset);
}

bool File::Size(uint64_t& size) {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  return win32api::FileSize(H(handle_), size);
}

bool File::Flush() {
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  return win32api::FlushFile(H(handle_));
}

// Writes at this file's current position but reads the source at explicit offsets, block by block.
// Zero length succeeds without reading anything.
bool File::CopyFrom(File& source, uint64_t sourceOffset, uint64_t length,
                    void (*progress)(uint64_t done, void* context), void* context) {
  if (handle_ < 0 || source.handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  // Compared by subtraction because sourceOffset + length could wrap around.
  if (sourceOffset > static_cast<uint64_t>(INT64_MAX) ||
      length > static_cast<uint64_t>(INT64_MAX) - sourceOffset)
    return Fail(ERROR_INVALID_PARAMETER);
  // A large copy appended at the end sets the file's length first, so that the file system
  // allocates its clusters in one go rather than write by write; only a hint. A failed copy
  // leaves the file as long as what was written.
  uint64_t position = 0, size = 0;
  // The length is set last in the chain, so reserved is true only if the file really grew. Copying
  // 5 MiB at the end of a 3 MiB file sets it to 8 MiB; with the position anywhere else the length
  // is left alone.
  const bool reserved = length >= (1u << 20) && win32api::FilePosition(H(handle_), position) &&
                        win32api::FileSize(H(handle_), size) && position == size &&
                        win32api::SetFileLength(H(handle_), position + length);
  // Keeps the error of the failed step, then cuts a reserved file back to the write position, so
  // that no unwritten tail remains.
  auto fail = [&] {
    const DWORD error = GetLastError();
    uint64_t written = 0;
    if (reserved && win32api::FilePosition(H(handle_), written)) win32api::SetFileLength(H(handle_), written);
    return Fail(error);
  };
  std::vector<uint8_t> buffer(std::min<uint64_t>(length, 1u << 20));
  uint64_t done = 0;
  while (done < length) {
    // The last block is shorter: 2.5 MiB goes as 1, 1 and 0.5 MiB.
    size_t want = static_cast<size_t>(std::min<uint64_t>(length - done, buffer.size()));
    size_t n = 0;
    if (!source.ReadAt(sourceOffset + done, buffer.data(), want, n)) return fail();
    if (n == 0) {  // the source ended before length bytes
      SetLastError(ERROR_HANDLE_EOF);
      return fail();
    }
    if (!Write(buffer.data(), n)) return fail();
    done += n;
    // The callback gets the running total, not the size of the block.
    if (progress) progress(done, context);
  }
  return true;
}

// Compares volume and file index rather than names, so another spelling or a hard link counts as
// the same file. A path that cannot be opened gives false. Both files stay open during the
// comparison, which keeps an index from being reused.
bool File::IsSameFileAs(const std::string& path) const {
  if (handle_ < 0) return false;
  File other;
  if (!other.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, Disposition::OpenExisting))
    return false;
  uint64_t volume = 0, index = 0, otherVolume = 0, otherIndex = 0;
  return win32api::FileIdentity(H(handle_), volume, index) &&
         win32api::FileIdentity(H(other.handle_), otherVolume, otherIndex) && volume == otherVolume &&
         index == otherIndex;
}

// The old view is dropped first, so after any failure the caller holds an empty one.
bool File::Map(uint64_t offset, size_t length, MappedView& view) {
  view = MappedView();
  if (handle_ < 0) return Fail(ERROR_INVALID_HANDLE);
  uint64_t fileSize = 0;
  if (!Size(fileSize)) return false;
  // Subtracting avoids overflow: in a file of 100 bytes, offset 60 with length 50 fails because
  // only 40 remain.
  if (offset > fileSize || length > fileSize - offset) return Fail(ERROR_HANDLE_EOF);
  // Windows cannot map zero bytes, so an empty range succeeds with an empty view.
  if (length == 0) return true;
  void* base = nullptr;
  const uint8_t* data = nullptr;
  if (!win32api::MapFileView(H(handle_), offset, length, base, data)) return false;
  view.base_ = base;
  view.length_ = length;
  view.data_ = data;
  view.size_ = length;
  return true;
}

}  // namespace platform
