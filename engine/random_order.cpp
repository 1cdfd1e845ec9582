#include "engine/random_order.h"

#include <bit>

namespace {

constexpr float kPickScale = 32769.0f / 1073741824.0f;  // 32769 / 2^30, single precision

// The paths not yet taken: one bit per path in 64-bit words, and a Fenwick tree of the bits
// left in each word. Finding the k-th remaining path searches the small tree (it stays in the
// cache even for millions of paths) and then one word; taking it out clears the bit and
// updates the tree. A large folder is thus ordered in about n log(n / 64).
class RemainingPaths {
 public:
  explicit RemainingPaths(std::size_t count) : words_((count + 63) / 64, ~std::uint64_t{0}), tree_(words_.size() + 1, 0) {
    if (count % 64 != 0) words_.back() = (std::uint64_t{1} << (count % 64)) - 1;
    for (std::size_t w = 1; w <= words_.size(); ++w) {
      tree_[w] += static_cast<std::uint32_t>(std::popcount(words_[w - 1]));
      const std::size_t parent = w + (w & (~w + 1));
      if (parent < tree_.size()) tree_[parent] += tree_[w];
    }
    topBit_ = 1;
    while (topBit_ * 2 < tree_.size()) topBit_ *= 2;
  }

  // Collection index of the remaining path at `position` (0-based); takes it out.
  std::size_t Take(std::size_t position) {
    std::size_t word = 0;  // words wholly before the one that holds the path
    std::size_t before = position;  // remaining paths still to pass over
    for (std::size_t step = topBit_; step > 0; step /= 2) {
      const std::size_t next = word + step;
      if (next < tree_.size() && tree_[next] <= before) {
        word = next;
        before -= tree_[next];
      }
    }
    const unsigned bit = NthSetBit(words_[word], static_cast<unsigned>(before));
    words_[word] &= ~(std::uint64_t{1} << bit);
    for (std::size_t i = word + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] -= 1;
    return word * 64 + bit;
  }

 private:
  // The position of the set bit that has `n` set bits below it.
  static unsigned NthSetBit(std::uint64_t bits, unsigned n) {
    unsigned base = 0;
    for (unsigned half : {32u, 16u, 8u}) {  // halve the span that holds it
      const std::uint64_t low = bits & ((std::uint64_t{1} << half) - 1);
      const auto lowCount = static_cast<unsigned>(std::popcount(low));
      if (n >= lowCount) {
        n -= lowCount;
        bits >>= half;
        base += half;
      } else {
        bits = low;
      }
    }
    for (unsigned bit = 0;; ++bit, bits >>= 1) {
      if ((bits & 1) && n-- == 0) return base + bit;
    }
  }

  std::vector<std::uint64_t> words_;
  std::vector<std::uint32_t> tree_;  // counts of words, 1-based
  std::size_t topBit_;
};

}  // namespace

std::size_t PickPosition(int random, std::size_t remaining) {
  return static_cast<std::size_t>(static_cast<double>(random) * static_cast<double>(kPickScale) *
                                  static_cast<double>(remaining));
}

CPictureOrder RandomSelectionOrder(std::size_t count, std::uint32_t seed) {
  CPictureOrder order;
  order.reserve(count);
  CPictureOrderGenerator generator(seed);
  RemainingPaths remaining(count);
  for (std::size_t left = count; left > 0; --left) {
    order.push_back(static_cast<std::uint32_t>(remaining.Take(PickPosition(generator.Next(), left))));
  }
  return order;
}
