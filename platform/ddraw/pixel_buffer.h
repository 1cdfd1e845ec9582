// Zeroed, 64-byte aligned pixel memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace platform::ddraw {

class PixelBuffer {
 public:
  // False when the memory cannot be had; the buffer is then empty.
  bool Allocate(std::size_t bytes) {
    bytes_.reset(static_cast<std::uint8_t*>(::operator new[](bytes ? bytes : 1, kAlignment, std::nothrow)));
    size_ = bytes_ ? bytes : 0;
    Clear();
    return static_cast<bool>(bytes_);
  }
  void Clear() {
    if (bytes_) std::memset(bytes_.get(), 0, size_);
  }
  std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::align_val_t kAlignment{64};
  struct Free {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, kAlignment); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_ = 0;
};

}  // namespace platform::ddraw
