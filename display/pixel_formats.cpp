/*
 * Builds the constant table of surface pixel formats from two small helpers, one for RGB masks and
 * one for FourCC codes.
 */
#include "display/pixel_formats.h"

namespace {

constexpr DDPIXELFORMAT Rgb(DWORD bits, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
  return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, bits, red, green, blue, alpha};
}
constexpr DDPIXELFORMAT FourCC(DWORD code) {
  return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_FOURCC, code, 0, 0, 0, 0, 0};
}

}  // namespace

// The position is the format's identity: IsYuvFormat and IsBgrFormat test fixed indices, and the
// overlay tries the entries in this order. Moving an entry means changing those tests as well.
const std::array<DDPIXELFORMAT, kPixelFormatCount> kPixelFormats{{
    Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000),
    Rgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0),
    Rgb(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000),
    Rgb(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0),
    Rgb(24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0),
    Rgb(24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0),
    Rgb(16, 0x7C00, 0x03E0, 0x001F, 0),
    Rgb(16, 0x7C00, 0x03E0, 0x001F, 0x8000),
    Rgb(16, 0x001F, 0x07E0, 0xF800, 0),
    Rgb(16, 0xF800, 0x07E0, 0x001F, 0),
    FourCC(FOURCC_UYVY),
    FourCC(FOURCC_YUY2),
}};
