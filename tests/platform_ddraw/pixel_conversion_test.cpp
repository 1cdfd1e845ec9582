// The row conversions the compositor uses agree with the display's YUV formula for every
// sample value, whichever variant the processor runs and wherever a span starts in a pair.
#include "platform/ddraw/pixel_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::ddraw::RowToXrgb;
using platform::ddraw::SurfaceFormat;
using platform::ddraw::YuvToXrgb;

TEST(PixelConversion, YuvRowsMatchTheFormulaForEverySample) {
  // Hand-worked values of the formula itself: white, black, and saturated red.
  EXPECT_EQ(YuvToXrgb(235, 128, 128), 0x00FFFFFFu);
  EXPECT_EQ(YuvToXrgb(16, 128, 128), 0x00000000u);
  EXPECT_EQ(YuvToXrgb(81, 90, 240), 0x00FF0000u);

  std::vector<std::uint8_t> row(512);
  std::vector<std::uint32_t> out(256);
  for (SurfaceFormat format : {SurfaceFormat::Yuy2, SurfaceFormat::Uyvy}) {
    const bool uyvy = format == SurfaceFormat::Uyvy;
    int mismatches = 0;
    for (int u = 0; u < 256; ++u) {
      for (int v = 0; v < 256; ++v) {
        for (int pair = 0; pair < 128; ++pair) {  // Y runs through 0 .. 255 in every row
          std::uint8_t* p = &row[pair * 4];
          const auto y0 = static_cast<std::uint8_t>(2 * pair), y1 = static_cast<std::uint8_t>(2 * pair + 1);
          if (uyvy) {
            p[0] = static_cast<std::uint8_t>(u), p[1] = y0, p[2] = static_cast<std::uint8_t>(v), p[3] = y1;
          } else {
            p[0] = y0, p[1] = static_cast<std::uint8_t>(u), p[2] = y1, p[3] = static_cast<std::uint8_t>(v);
          }
        }
        const int first = (u + v) % 3;  // spans starting on a pair, inside one, and one further on
        const int count = 256 - first - (v & 1);
        RowToXrgb(row.data(), format, first, count, out.data());
        for (int i = 0; i < count; ++i) {
          const int x = first + i;
          if (out[i] != YuvToXrgb(x, u, v) && ++mismatches < 5) {
            ADD_FAILURE() << (uyvy ? "UYVY" : "YUY2") << " y " << x << " u " << u << " v " << v;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
