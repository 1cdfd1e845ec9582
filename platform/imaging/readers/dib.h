// Device-independent bitmaps: the body of a BMP file and of most icon images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/imaging/decoded_image.h"

namespace platform::imaging::readers {

struct DibSource {
  const std::uint8_t* data = nullptr;  // from the bitmap header to the end of the input
  std::size_t size = 0;
  // Where the pixels start, counted from the bitmap header; without it they follow the palette.
  std::optional<std::size_t> pixelOffset;
  // An icon image: the header's height covers the colour rows and a 1-bit AND mask after them,
  // whose set bits make pixels transparent.
  bool iconMask = false;
};

bool DecodeDib(const DibSource& source, DecodedImage& out, std::string& error);

}  // namespace platform::imaging::readers
