// The paths of a picture list, packed end to end with their terminators in blocks that never
// move: an entry costs its own length plus one byte and a pointer, whatever the platform's
// path limit, a million of them take a few hundred allocations instead of a million, and none
// is copied as the list grows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class CPictureListPaths {
 public:
  void Add(std::string_view path) {
    const std::size_t needed = path.size() + 1;
    if (blocks_.empty() || kBlockBytes - used_ < needed) {
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(kBlockBytes, needed)));
      used_ = 0;
    }
    char* start = blocks_.back().get() + used_;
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
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // bytes taken in the last block
  std::vector<const char*> starts_;  // where each path starts
};
