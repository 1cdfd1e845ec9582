// The "Random" picture order: n draws of the classic runtime generator, seeded with 26983 at
// every rebuild, each taking one of the paths still collected. The same folder contents
// therefore always give the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/large_block.h"

inline constexpr std::uint32_t kPictureOrderSeed = 26983;

// The classic runtime generator (state * 214013 + 2531011, value = bits 16 to 30) with a
// state of its own, so that the picture order leaves every other sequence alone.
class CPictureOrderGenerator {
 public:
  explicit CPictureOrderGenerator(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

// Which of the `remaining` paths a draw of `random` (0 to 32767) takes: the integer part of
// random * C * remaining in double precision, C being the single-precision constant
// 32769 / 2^30 (a little less than 1 / 32767). Always below `remaining`.
std::size_t PickPosition(int random, std::size_t remaining);

// List position -> collection index, in huge-page memory when it is long.
using CPictureOrder = std::vector<std::uint32_t, platform::gdi::LargeBlockAllocator<std::uint32_t>>;

// The order in which the random selection takes `count` collected paths: element i is the
// collection index of the path taken i-th. Each draw picks a position among the paths not
// yet taken, which keep their collection order.
CPictureOrder RandomSelectionOrder(std::size_t count, std::uint32_t seed = kPictureOrderSeed);
