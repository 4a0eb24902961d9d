#pragma once
// An open file, as CreateFile gives it. Large data moves through the kernel (copy_file_range)
// or a mapping rather than through heap copies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/errors.h"

namespace platform {

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

enum class Disposition { CreateNew, CreateAlways, OpenExisting, OpenAlways, TruncateExisting };

// Open flag: the file is readable and writable by its owner only (key files), also when it existed.
constexpr DWORD FILE_FLAG_OWNER_ONLY = 0x1;

// Read-only view of part of a file; unmapped when destroyed.
class MappedView {
 public:
  MappedView() = default;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  MappedView(MappedView&& other) noexcept;
  MappedView& operator=(MappedView&& other) noexcept;
  ~MappedView();
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  friend class File;
  void* base_ = nullptr;
  size_t length_ = 0;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  ~File();

  // CreateFile. access: GENERIC_READ and/or GENERIC_WRITE. share is recorded for the caller's
  // intent; the image does not enforce sharing. False with the last error on failure.
  // Writing to a read-only file fails with ERROR_ACCESS_DENIED; CreateNew of an existing file
  // with ERROR_FILE_EXISTS; a folder cannot be opened. flags: FILE_FLAG_OWNER_ONLY or 0.
  bool Open(const std::string& path, DWORD access, DWORD share, Disposition disposition,
            DWORD flags = 0);
  bool IsOpen() const { return handle_ >= 0; }
  void Close();

  // Reads up to size bytes at the current position; read is what arrived (0 at the end).
  bool Read(void* buffer, size_t size, size_t& read);
  // Reads up to size bytes at offset without moving the position; read is what arrived.
  bool ReadAt(uint64_t offset, void* buffer, size_t size, size_t& read);
  // Reads exactly size bytes or fails (ERROR_HANDLE_EOF when the file ends first).
  bool ReadExact(void* buffer, size_t size);
  bool Write(const void* data, size_t size);
  bool Seek(uint64_t offset);
  bool Position(uint64_t& offset);
  bool Size(uint64_t& size);
  // The length the file had when Open checked it (0 for a file Open created), without asking
  // the system again: for a caller that reads a file it has just opened.
  uint64_t SizeAtOpen() const { return openSize_; }
  bool Flush();

  // Appends length bytes of source, starting at sourceOffset, at this file's position,
  // through the kernel; progress (bytes done so far) may be reported along the way.
  bool CopyFrom(File& source, uint64_t sourceOffset, uint64_t length,
                void (*progress)(uint64_t done, void* context) = nullptr,
                void* context = nullptr);
  // Maps length bytes at offset for reading (ERROR_HANDLE_EOF past the end; length 0 gives an
  // empty view). Writing a large view out with Write releases its pages as they are written.
  bool Map(uint64_t offset, size_t length, MappedView& view);

  // Whether path names the file this handle has open (the same file under any name).
  bool IsSameFileAs(const std::string& path) const;

 private:
  friend class OpenFolder;  // creates files relative to the folder it holds
  // The open file: a descriptor over the machine image, a HANDLE's slot on Windows
  // (platform/win32/handle_slot.h); -1 when closed.
  int handle_ = -1;
  uint64_t openSize_ = 0;
};

}  // namespace platform
