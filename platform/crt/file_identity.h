// What makes a file or folder itself, whatever name it was reached by: its device and inode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::files {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const noexcept {
    // Inodes of one device are dense small numbers: mix the device in, then spread the bits.
    std::uint64_t mixed = identity.inode ^ (identity.device * 0x9E3779B97F4A7C15ull);
    mixed ^= mixed >> 29;
    mixed *= 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 32;
    return static_cast<std::size_t>(mixed);
  }
};

// A set of identities in one flat table (open addressing, doubling when half full): a million
// files cost one table and about one cache miss each, not a node allocation each.
class FileIdentitySet {
 public:
  // True when `identity` was not in the set (it is now).
  bool Insert(const FileIdentity& identity) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    if (InsertInto(slots_, identity)) {
      ++count_;
      return true;
    }
    return false;
  }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    FileIdentity identity;
    bool used = false;
  };

  static bool InsertInto(std::vector<Slot>& slots, const FileIdentity& identity) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = FileIdentityHash{}(identity) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots[at];
      if (!slot.used) {
        slot = Slot{identity, true};
        return true;
      }
      if (slot.identity == identity) return false;
    }
  }

  void Grow() {
    std::vector<Slot> grown(slots_.empty() ? 64 : 2 * slots_.size());
    for (const Slot& slot : slots_) {
      if (slot.used) InsertInto(grown, slot.identity);
    }
    slots_.swap(grown);
  }

  std::vector<Slot> slots_;  // a power of two in size, at most half used
  std::size_t count_ = 0;
};

}  // namespace platform::files
