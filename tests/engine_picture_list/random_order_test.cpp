#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/random_order.h"
#include "platform/crt/crt.h"

namespace {

// The selection done the slow way: the runtime generator of the platform and a list whose
// taken entries close up, with the pick as integer arithmetic: r * 32769 * m / 2^30.
std::vector<std::size_t> SlowSelectionOrder(std::size_t count) {
  std::vector<std::size_t> left(count);
  std::iota(left.begin(), left.end(), 0);
  std::vector<std::size_t> order;
  crt::srand(26983);
  while (!left.empty()) {
    const std::uint64_t r = static_cast<std::uint64_t>(crt::rand());
    const std::size_t k = static_cast<std::size_t>((r * 32769u * left.size()) >> 30);
    order.push_back(left[k]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return order;
}

TEST(RandomSelectionOrder, EqualsTheGeneratorFormulaForManySizes) {
  for (std::size_t count : {0u, 1u, 2u, 3u, 7u, 63u, 64u, 65u, 1000u, 4099u, 20000u}) {
    const CPictureOrder order = RandomSelectionOrder(count);
    EXPECT_EQ(std::vector<std::size_t>(order.begin(), order.end()), SlowSelectionOrder(count)) << count << " paths";
  }
}

TEST(PickPosition, LargestDrawStaysInsideTheRemainingPaths) {
  for (std::size_t remaining : {1u, 2u, 3u, 100u, 32767u, 32768u, 100000u}) {
    EXPECT_EQ(PickPosition(32767, remaining), remaining - 1) << remaining;
    EXPECT_EQ(PickPosition(0, remaining), 0u) << remaining;
  }
  // Just below the exact middle: the constant is a little less than 1 / 32767.
  EXPECT_EQ(PickPosition(16384, 2), 1u);
  EXPECT_EQ(PickPosition(16383, 2), 0u);
}

TEST(CPictureOrderGenerator, FollowsTheRuntimeGenerator) {
  CPictureOrderGenerator generator(26983);
  crt::srand(26983);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(generator.Next(), crt::rand());
}

}  // namespace
