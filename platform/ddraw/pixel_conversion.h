// Reading pixels of any surface format as 0x00RRGGBB, the way the display shows them.
#pragma once

#include <cstdint>

#include "platform/ddraw/surface_format.h"

namespace platform::ddraw {

// The raw value of pixel x of a row (RGB and palette formats).
DWORD ReadPixelValue(const std::uint8_t* row, SurfaceFormat format, int x);
// An RGB or palette pixel value as 0x00RRGGBB (5- and 6-bit fields widened by bit replication).
std::uint32_t PixelValueToXrgb(DWORD value, SurfaceFormat format);
// A YUV sample as 0x00RRGGBB (ITU-R BT.601 video range, as display hardware converts).
std::uint32_t YuvToXrgb(int y, int u, int v);
// Converts `count` pixels of a row, from pixel `first` on, into 0x00RRGGBB.
void RowToXrgb(const std::uint8_t* row, SurfaceFormat format, int first, int count, std::uint32_t* out);

}  // namespace platform::ddraw
