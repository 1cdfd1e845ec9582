// What every decoder fuzz target checks besides the sanitizers: a success describes its
// pixels exactly, a failure leaves no picture and gives a reason.
#pragma once

#include <cstddef>
#include <string>

#include "platform/imaging/decoded_image.h"

inline void CheckOutcome(bool decoded, const platform::imaging::DecodedImage& picture, const std::string& error) {
  if (decoded) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgra.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
      __builtin_trap();
    }
  } else if (!picture.bgra.empty() || error.empty()) {
    __builtin_trap();
  }
}
