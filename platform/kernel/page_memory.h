// Memory in whole pages mapped for one buffer alone and unmapped when it goes, for screen-sized
// pixel buffers. The C library keeps large freed blocks in its heap and raises the size it
// serves from the heap after each one: buffers of a new size after every display change then
// leave the process larger each time. A mapping of its own is returned to the system at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform::kernel {

class PageMemory {
 public:
  PageMemory() = default;
  // `bytes` of zeroed memory; empty when the system refuses (or for 0 bytes).
  static PageMemory Map(std::size_t bytes);
  ~PageMemory() { Unmap(); }
  PageMemory(PageMemory&& other) noexcept
      : bits_(std::exchange(other.bits_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
  PageMemory& operator=(PageMemory&& other) noexcept {
    if (this != &other) {
      Unmap();
      bits_ = std::exchange(other.bits_, nullptr);
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  std::uint8_t* data() const { return bits_; }
  std::size_t size() const { return bytes_; }
  explicit operator bool() const { return bits_ != nullptr; }

 private:
  PageMemory(std::uint8_t* bits, std::size_t bytes) : bits_(bits), bytes_(bytes) {}
  void Unmap();

  std::uint8_t* bits_ = nullptr;
  std::size_t bytes_ = 0;
};

// Buffers at least this large get pages of their own.
constexpr std::size_t kOwnPagesFrom = 256 * 1024;

// Gives the memory the C library holds free in its heap back to the system (after a display
// change, when the buffers of the old size have gone).
void ReturnFreeHeapMemory();

}  // namespace platform::kernel
