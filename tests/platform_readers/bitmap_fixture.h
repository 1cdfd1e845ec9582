// Builds bitmap fixtures: the bitmap header, masks, palette and pixel bytes, with or
// without the BMP file header in front.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader_test_support.h"

namespace readers_test {

struct BitmapLayout {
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

inline Bytes BitmapBody(const BitmapLayout& layout) {
  ByteWriter out;
  if (layout.headerSize == 12) {
    out.U32(12).U16(static_cast<unsigned>(layout.width)).U16(static_cast<unsigned>(layout.height)).U16(1).U16(
        layout.bitCount);
  } else if (layout.headerSize < 40) {  // a short header: the first fields of the 40-byte one
    BitmapLayout longer = layout;
    longer.headerSize = 40;
    longer.masks.clear();
    longer.palette.clear();
    longer.pixels.clear();
    Bytes header = BitmapBody(longer);
    header.resize(layout.headerSize);
    header[0] = static_cast<std::uint8_t>(layout.headerSize);
    out.Append(header);
  } else {
    out.U32(layout.headerSize).I32(layout.width).I32(layout.height).U16(1).U16(layout.bitCount).U32(layout.compression);
    out.U32(static_cast<std::uint32_t>(layout.pixels.size())).U32(2835).U32(2835).U32(layout.colorsUsed).U32(0);
    const std::size_t masksInHeader = std::min<std::size_t>(4, (layout.headerSize - 40) / 4);
    for (std::size_t i = 0; i < masksInHeader; ++i) out.U32(i < layout.masks.size() ? layout.masks[i] : 0);
    out.Zeros(layout.headerSize - 40 - 4 * masksInHeader);
    if (masksInHeader == 0) {
      for (std::uint32_t mask : layout.masks) out.U32(mask);
    }
  }
  for (std::uint32_t colour : layout.palette) {
    out.U8(colour & 0xFF).U8((colour >> 8) & 0xFF).U8((colour >> 16) & 0xFF);
    if (layout.headerSize != 12) out.U8(0);
  }
  return out.Append(layout.pixels).bytes();
}

inline Bytes BmpFile(const BitmapLayout& layout) {
  const Bytes body = BitmapBody(layout);
  const std::uint32_t pixelOffset =
      layout.pixelOffset.value_or(static_cast<std::uint32_t>(14 + body.size() - layout.pixels.size()));
  ByteWriter out;
  out.U8('B').U8('M').U32(static_cast<std::uint32_t>(14 + body.size())).U32(0).U32(pixelOffset);
  return out.Append(body).bytes();
}

}  // namespace readers_test
