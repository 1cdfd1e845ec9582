// Zeroed, 64-byte aligned pixel memory: our own, or screen memory a desktop backend lends
// (which it can show without a copy). Large buffers (a screen, a picture) have pages of their
// own, returned to the system when they go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/desktop/desktop_types.h"
#include "platform/kernel/page_memory.h"

namespace platform::ddraw {

class PixelBuffer {
 public:
  // False when the memory cannot be had; the buffer is then empty.
  bool Allocate(std::size_t bytes) {
    lent_.reset();
    bytes_.reset();
    pages_ = kernel::PageMemory();
    if (bytes >= kernel::kOwnPagesFrom) {
      pages_ = kernel::PageMemory::Map(bytes);  // zeroed by the system
      size_ = pages_ ? bytes : 0;
      return static_cast<bool>(pages_);
    }
    bytes_.reset(static_cast<std::uint8_t*>(::operator new[](bytes ? bytes : 1, kAlignment, std::nothrow)));
    size_ = bytes_ ? bytes : 0;
    Clear();
    return static_cast<bool>(bytes_);
  }
  // Takes the backend's memory (zeroed when lent) for `bytes` bytes; false when it is smaller.
  bool Borrow(std::shared_ptr<desktop::LentScreen> lent, std::size_t bytes) {
    if (!lent || !lent->bits() || static_cast<std::size_t>(lent->pitch()) * static_cast<std::size_t>(lent->height()) < bytes) {
      return false;
    }
    bytes_.reset();
    pages_ = kernel::PageMemory();
    lent_ = std::move(lent);
    size_ = bytes;
    return true;
  }
  void Clear() {
    if (std::uint8_t* bits = data()) std::memset(bits, 0, size_);
  }
  std::uint8_t* data() const {
    if (lent_) return lent_->bits();
    return pages_ ? pages_.data() : bytes_.get();
  }
  std::size_t size() const { return size_; }
  // The backend's memory this buffer is, or null for memory of our own.
  const std::shared_ptr<desktop::LentScreen>& lent() const { return lent_; }

 private:
  static constexpr std::align_val_t kAlignment{64};
  struct Free {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, kAlignment); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  kernel::PageMemory pages_;
  std::shared_ptr<desktop::LentScreen> lent_;
  std::size_t size_ = 0;
};

}  // namespace platform::ddraw
