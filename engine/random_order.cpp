#include "engine/random_order.h"

namespace {

constexpr float kPickScale = 32769.0f / 1073741824.0f;  // 32769 / 2^30, single precision

// The paths not yet taken, as a Fenwick tree of counts: finding the k-th remaining path and
// taking it out are both logarithmic, so a large folder is ordered in n log n.
class RemainingPaths {
 public:
  explicit RemainingPaths(std::size_t count) : tree_(count + 1, 0) {
    for (std::size_t i = 1; i <= count; ++i) {
      tree_[i] += 1;
      const std::size_t parent = i + (i & (~i + 1));
      if (parent <= count) tree_[parent] += tree_[i];
    }
    topBit_ = 1;
    while (topBit_ * 2 <= count) topBit_ *= 2;
  }

  // Collection index of the remaining path at `position` (0-based); takes it out.
  std::size_t Take(std::size_t position) {
    std::size_t index = 0;
    std::size_t before = position;  // remaining paths to pass over
    for (std::size_t step = topBit_; step > 0; step /= 2) {
      const std::size_t next = index + step;
      if (next < tree_.size() && tree_[next] <= before) {
        index = next;
        before -= tree_[next];
      }
    }
    for (std::size_t i = index + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] -= 1;
    return index;  // tree positions are 1-based, so this is the 0-based collection index
  }

 private:
  std::vector<std::size_t> tree_;
  std::size_t topBit_;
};

}  // namespace

std::size_t PickPosition(int random, std::size_t remaining) {
  return static_cast<std::size_t>(static_cast<double>(random) * static_cast<double>(kPickScale) *
                                  static_cast<double>(remaining));
}

std::vector<std::size_t> RandomSelectionOrder(std::size_t count, std::uint32_t seed) {
  std::vector<std::size_t> order;
  order.reserve(count);
  CPictureOrderGenerator generator(seed);
  RemainingPaths remaining(count);
  for (std::size_t left = count; left > 0; --left) {
    order.push_back(remaining.Take(PickPosition(generator.Next(), left)));
  }
  return order;
}
