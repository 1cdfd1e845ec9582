// What makes a file or folder itself, whatever name it was reached by: its device and inode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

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

}  // namespace platform::files
