// What the open-file and mapped-view holders do the same on both platforms: moves and the
// exact read over Read; opening, closing, reading and unmapping stay with each platform.
#include <utility>

#include "platform/file_handle.h"

namespace platform {

MappedView::MappedView(MappedView&& other) noexcept { *this = std::move(other); }

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    this->~MappedView();
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), openSize_(std::exchange(other.openSize_, 0)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    openSize_ = std::exchange(other.openSize_, 0);
  }
  return *this;
}

File::~File() { Close(); }

bool File::ReadExact(void* buffer, size_t size) {
  size_t read = 0;
  if (!Read(buffer, size, read)) return false;
  if (read == size) return true;
  SetLastError(ERROR_HANDLE_EOF);
  return false;
}

}  // namespace platform
