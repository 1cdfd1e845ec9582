// Memory for pictures and bitmaps. Blocks of 2 MiB and more are mapped on their own, aligned to
// 2 MiB and advised for transparent huge pages: first touching a large picture then costs a
// few page faults instead of one per 4 KiB. Mapped blocks start zeroed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace platform::gdi {

constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

// Null when the memory cannot be had. Blocks below kLargeBlockBytes come from operator new
// (not zeroed).
void* AllocateBlock(std::size_t bytes) noexcept;
void FreeBlock(void* block, std::size_t bytes) noexcept;

template <typename T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() noexcept = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* block = AllocateBlock(count * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept { FreeBlock(block, count * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// Bytes of a picture or a file, in large-block memory.
using LargeBytes = std::vector<std::uint8_t, LargeBlockAllocator<std::uint8_t>>;

}  // namespace platform::gdi
