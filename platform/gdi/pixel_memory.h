// Memory with a pitch and a pixel layout: what a device context over a locked surface, or
// over a bitmap, writes into.
#pragma once

#include <cstdint>

namespace platform::gdi {

// How a device context stores a colour in memory. Device contexts write colours in the
// standard order of their depth: 32 bits 0x00RRGGBB (byte 3 untouched), 24 bits B, G, R,
// 16 bits 5-5-5 (red 10-14, bit 15 untouched) or 5-6-5 (red 11-15). 16-bit pixels are stored
// in the machine's byte order.
enum class PixelLayout {
  Xrgb8888,  // 32-bit
  Rgb888,    // 24-bit, bytes B, G, R
  Rgb555,    // 16-bit, red 10-14, green 5-9, blue 0-4
  Rgb565,    // 16-bit, red 11-15, green 5-10, blue 0-4
};

struct PixelMemory {
  std::uint8_t* bits = nullptr;  // first byte of row 0 (the top row)
  int width = 0;
  int height = 0;
  long pitch = 0;  // bytes from one row to the next
  PixelLayout layout = PixelLayout::Xrgb8888;
};

}  // namespace platform::gdi
