// The paths of a picture list, packed end to end with their terminators in blocks that never
// move: an entry costs its own length plus one byte and a pointer, whatever the platform's
// path limit, a million of them take a few dozen allocations instead of a million, and none
// is copied as the list grows. The blocks grow from 64 KiB to 2 MiB, so a small list stays
// small; the 2 MiB blocks and a long pointer table are huge-page memory, so that filling a
// large list costs a page fault per 2 MiB rather than per 4 KiB.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/large_block.h"

class CPictureListPaths {
 public:
  CPictureListPaths() = default;
  ~CPictureListPaths() { FreeBlocks(); }
  CPictureListPaths(const CPictureListPaths&) = delete;
  CPictureListPaths& operator=(const CPictureListPaths&) = delete;

  void Add(std::string_view path) {
    const std::size_t needed = path.size() + 1;
    if (blocks_.empty() || blocks_.back().size - used_ < needed) NewBlock(needed);
    char* start = blocks_.back().bytes + used_;
    std::memcpy(start, path.data(), path.size());
    start[path.size()] = '\0';
    used_ += needed;
    starts_.push_back(start);
  }
  std::size_t Count() const { return starts_.size(); }
  bool Empty() const { return starts_.empty(); }
  // The path at `index` (below Count()), NUL-terminated.
  const char* At(std::size_t index) const { return starts_[index]; }
  void Swap(CPictureListPaths& other) noexcept {
    blocks_.swap(other.blocks_);
    starts_.swap(other.starts_);
    std::swap(used_, other.used_);
  }

 private:
  static constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
  static constexpr std::size_t kLargestBlockBytes = platform::gdi::kLargeBlockBytes;

  struct Block {
    char* bytes;
    std::size_t size;
  };

  // A block twice the size of the last (at most 2 MiB), or one that holds `needed` bytes.
  void NewBlock(std::size_t needed) {
    const std::size_t grown = blocks_.empty() ? kFirstBlockBytes : std::min(2 * blocks_.back().size, kLargestBlockBytes);
    const std::size_t size = std::max(grown, needed);
    // Room first, so that the push below cannot fail and lose the block.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 8);
    void* bytes = platform::gdi::AllocateBlock(size);
    if (!bytes) throw std::bad_alloc();
    blocks_.push_back(Block{static_cast<char*>(bytes), size});
    used_ = 0;
  }

  void FreeBlocks() noexcept {
    for (const Block& block : blocks_) platform::gdi::FreeBlock(block.bytes, block.size);
    blocks_.clear();
  }

  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // bytes taken in the last block
  // Where each path starts.
  std::vector<const char*, platform::gdi::LargeBlockAllocator<const char*>> starts_;
};
