// Comparing recorded frames of a 32-bit screen with the picture they should show.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/effect_screen.h"

namespace effects_test {

// `expected(x, y)` answers the colour the pixel should have, or nullopt for "any". Answers the
// first pixel that differs, as text, or an empty text when all agree.
template <typename Expected>
std::string FirstMismatch(const Snapshot& shot, Expected expected) {
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const std::optional<std::uint32_t> want = expected(x, y);
      if (want && shot.At(x, y) != *want) {
        std::ostringstream text;
        text << "pixel (" << x << ", " << y << ") is " << std::hex << shot.At(x, y) << ", expected " << *want;
        return text.str();
      }
    }
  }
  return {};
}

}  // namespace effects_test
