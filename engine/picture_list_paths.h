// The paths of a picture list, packed end to end in one block with their terminators: an
// entry costs its own length plus one byte and an offset, whatever the platform's path limit,
// and a million of them take a few allocations instead of a million.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class CPictureListPaths {
 public:
  void Add(std::string_view path) {
    offsets_.push_back(bytes_.size());
    bytes_.insert(bytes_.end(), path.begin(), path.end());
    bytes_.push_back('\0');
  }
  void Reserve(std::size_t count, std::size_t bytes) {
    offsets_.reserve(count);
    bytes_.reserve(bytes);
  }
  std::size_t Count() const { return offsets_.size(); }
  bool Empty() const { return offsets_.empty(); }
  std::size_t Bytes() const { return bytes_.size(); }
  // The path at `index` (below Count()), NUL-terminated.
  const char* At(std::size_t index) const { return bytes_.data() + offsets_[index]; }
  std::string_view ViewAt(std::size_t index) const {
    const std::size_t end = index + 1 < offsets_.size() ? offsets_[index + 1] : bytes_.size();
    return std::string_view(bytes_.data() + offsets_[index], end - offsets_[index] - 1);
  }
  void Swap(CPictureListPaths& other) noexcept {
    bytes_.swap(other.bytes_);
    offsets_.swap(other.offsets_);
  }

 private:
  std::vector<char> bytes_;
  std::vector<std::size_t> offsets_;  // where each path starts in bytes_
};
