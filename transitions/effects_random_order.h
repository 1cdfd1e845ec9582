// The random order in which the line and square effects uncover their pieces: every piece
// exactly once, drawn from the runtime generator.
#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/crt/crt.h"

namespace transitions::effects {

class RandomOrder {
 public:
  // Pieces 0 .. count - 1, none drawn yet. Throws std::bad_alloc when the list cannot be had.
  explicit RandomOrder(std::uint32_t count) : pieces_(count) { std::iota(pieces_.begin(), pieces_.end(), 0u); }

  std::uint32_t Count() const { return static_cast<std::uint32_t>(pieces_.size()); }

  // The next piece (call it Count() times): k = rand() x remaining / 32768 picks an entry, and the last entry not
  // yet drawn moves into its place.
  std::uint32_t Next() {
    const std::uint64_t left = pieces_.size() - drawn_;
    const auto k = static_cast<std::size_t>(static_cast<std::uint64_t>(crt::rand()) * left / kGeneratorRange);
    const std::uint32_t piece = pieces_[k];
    pieces_[k] = pieces_[static_cast<std::size_t>(left - 1)];
    ++drawn_;
    return piece;
  }

 private:
  static constexpr std::uint64_t kGeneratorRange = 32768;
  std::vector<std::uint32_t> pieces_;
  std::size_t drawn_ = 0;
};

}  // namespace transitions::effects
