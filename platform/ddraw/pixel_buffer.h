// Zeroed, 64-byte aligned pixel memory: our own, or screen memory a desktop backend lends
// (which it can show without a copy).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/desktop/desktop_types.h"

namespace platform::ddraw {

class PixelBuffer {
 public:
  // False when the memory cannot be had; the buffer is then empty.
  bool Allocate(std::size_t bytes) {
    lent_.reset();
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
    lent_ = std::move(lent);
    size_ = bytes;
    return true;
  }
  void Clear() {
    if (std::uint8_t* bits = data()) std::memset(bits, 0, size_);
  }
  std::uint8_t* data() const { return lent_ ? lent_->bits() : bytes_.get(); }
  std::size_t size() const { return size_; }
  // The backend's memory this buffer is, or null for memory of our own.
  const std::shared_ptr<desktop::LentScreen>& lent() const { return lent_; }

 private:
  static constexpr std::align_val_t kAlignment{64};
  struct Free {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, kAlignment); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::shared_ptr<desktop::LentScreen> lent_;
  std::size_t size_ = 0;
};

}  // namespace platform::ddraw
