// The twelve pixel formats a surface of the show may have, tried and known by their index.
#pragma once

#include <array>

#include "platform/ddraw/ddraw.h"

constexpr int kPixelFormatCount = 12;

// 0-3: 32-bit, 4-5: 24-bit, 6-9: 16-bit RGB layouts; 10: UYVY, 11: YUY2. The alpha masks of 0, 2
// and 7 are set without DDPF_ALPHAPIXELS.
extern const std::array<DDPIXELFORMAT, kPixelFormatCount> kPixelFormats;

constexpr int kFormatUyvy = 10;
constexpr int kFormatYuy2 = 11;

// Greater than 9: a YUV surface.
constexpr bool IsYuvFormat(int index) { return index > 9; }
// Red and blue exchanged against the standard layout of the depth.
constexpr bool IsBgrFormat(int index) { return index == 2 || index == 3 || index == 5 || index == 8; }
