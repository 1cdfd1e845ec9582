// Builds bitmap fixtures: the bitmap header, masks, palette and pixel bytes, with or
// without the BMP file header in front.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader_test_support.h"

namespace readers_test {

struct BitmapSpec {
  std::uint32_t headerSize = 40;  // 12 core, 40 info, 108 V4, 124 V5
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  // Red, green, blue (and alpha): inside a header of 52 bytes or more, after a 40-byte one.
  std::vector<std::uint32_t> masks;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  Bytes pixels;
  std::optional<std::uint32_t> pixelOffset;  // the file header's offset; computed when absent
};

inline Bytes BitmapBody(const BitmapSpec& spec) {
  ByteWriter out;
  if (spec.headerSize == 12) {
    out.U32(12).U16(static_cast<unsigned>(spec.width)).U16(static_cast<unsigned>(spec.height)).U16(1).U16(
        spec.bitCount);
  } else if (spec.headerSize < 40) {  // a short header: the first fields of the 40-byte one
    BitmapSpec longer = spec;
    longer.headerSize = 40;
    longer.masks.clear();
    longer.palette.clear();
    longer.pixels.clear();
    Bytes header = BitmapBody(longer);
    header.resize(spec.headerSize);
    header[0] = static_cast<std::uint8_t>(spec.headerSize);
    out.Append(header);
  } else {
    out.U32(spec.headerSize).I32(spec.width).I32(spec.height).U16(1).U16(spec.bitCount).U32(spec.compression);
    out.U32(static_cast<std::uint32_t>(spec.pixels.size())).U32(2835).U32(2835).U32(spec.colorsUsed).U32(0);
    const std::size_t masksInHeader = std::min<std::size_t>(4, (spec.headerSize - 40) / 4);
    for (std::size_t i = 0; i < masksInHeader; ++i) out.U32(i < spec.masks.size() ? spec.masks[i] : 0);
    out.Zeros(spec.headerSize - 40 - 4 * masksInHeader);
    if (masksInHeader == 0) {
      for (std::uint32_t mask : spec.masks) out.U32(mask);
    }
  }
  for (std::uint32_t colour : spec.palette) {
    out.U8(colour & 0xFF).U8((colour >> 8) & 0xFF).U8((colour >> 16) & 0xFF);
    if (spec.headerSize != 12) out.U8(0);
  }
  return out.Append(spec.pixels).bytes();
}

inline Bytes BmpFile(const BitmapSpec& spec) {
  const Bytes body = BitmapBody(spec);
  const std::uint32_t pixelOffset =
      spec.pixelOffset.value_or(static_cast<std::uint32_t>(14 + body.size() - spec.pixels.size()));
  ByteWriter out;
  out.U8('B').U8('M').U32(static_cast<std::uint32_t>(14 + body.size())).U32(0).U32(pixelOffset);
  return out.Append(body).bytes();
}

}  // namespace readers_test
