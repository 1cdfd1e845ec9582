// The pixel layouts the emulated display hardware knows, and their DirectDraw descriptions.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/ddraw/ddraw.h"

namespace platform::ddraw {

// Named by the 32-, 24- or 16-bit value a pixel holds, most significant field first.
enum class SurfaceFormat : std::uint8_t {
  Argb8888,  // 32: alpha 24-31, red 16-23, green 8-15, blue 0-7
  Xrgb8888,  // 32: red 16-23, green 8-15, blue 0-7
  Abgr8888,  // 32: alpha 24-31, blue 16-23, green 8-15, red 0-7
  Xbgr8888,  // 32: blue 16-23, green 8-15, red 0-7
  Rgb888,    // 24: red 16-23 (bytes B, G, R)
  Bgr888,    // 24: blue 16-23 (bytes R, G, B)
  Xrgb1555,  // 16: red 10-14, green 5-9, blue 0-4
  Argb1555,  // 16: as Xrgb1555 with alpha bit 15
  Bgr565,    // 16: blue 11-15, green 5-10, red 0-4
  Rgb565,    // 16: red 11-15, green 5-10, blue 0-4
  Uyvy,      // YUV 4:2:2, pairs U, Y0, V, Y1
  Yuy2,      // YUV 4:2:2, pairs Y0, U, Y1, V
  Pal8,      // 8-bit display modes: indexes into a fixed 3-3-2 palette
  Unknown,
};

constexpr int kKnownFormatCount = 13;

int BytesPerPixel(SurfaceFormat format);  // YUV formats: 2 (4 bytes per pixel pair)
int BitsPerPixel(SurfaceFormat format);
constexpr bool IsYuv(SurfaceFormat format) { return format == SurfaceFormat::Uyvy || format == SurfaceFormat::Yuy2; }
// The bits of a pixel value that hold colour (no alpha, no padding); 0 for YUV formats.
DWORD ColourMask(SurfaceFormat format);
// True when pixels of both formats can be copied byte for byte (the same layout, alpha or not).
bool SameMemoryLayout(SurfaceFormat a, SurfaceFormat b);

// Which layout a DirectDraw pixel format description names; Unknown when none.
SurfaceFormat ClassifyPixelFormat(const DDPIXELFORMAT& format);
DDPIXELFORMAT DescribeFormat(SurfaceFormat format);

// A COLORREF (0x00BBGGRR) as a pixel value of an RGB or palette format (not YUV).
DWORD PackColour(COLORREF colour, SurfaceFormat format);

// A set of formats, for the driver profile.
class FormatSet {
 public:
  constexpr FormatSet() = default;
  constexpr FormatSet(std::initializer_list<SurfaceFormat> formats) {
    for (SurfaceFormat f : formats) bits_ |= Bit(f);
  }
  // The twelve formats an overlay can have (every RGB layout and both YUV layouts).
  static constexpr FormatSet AllOverlayFormats() {
    FormatSet set;
    for (int i = 0; i <= static_cast<int>(SurfaceFormat::Yuy2); ++i) set.bits_ |= 1u << i;
    return set;
  }
  constexpr bool Contains(SurfaceFormat f) const { return (bits_ & Bit(f)) != 0; }
  constexpr bool operator==(const FormatSet&) const = default;

 private:
  static constexpr std::uint32_t Bit(SurfaceFormat f) { return 1u << static_cast<int>(f); }
  std::uint32_t bits_ = 0;
};

}  // namespace platform::ddraw
