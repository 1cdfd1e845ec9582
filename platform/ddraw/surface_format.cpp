/*
 * Answers every question about a pixel format from one constant table. ClassifyPixelFormat
 * searches the table to turn a DirectDraw description into a format, and DescribeFormat goes the
 * opposite way. The size, mask and colour functions look up a single row. A format without a row,
 * such as Unknown, gives zero or a description with only its size set, so callers must check for
 * that themselves.
 */
#include "platform/ddraw/surface_format.h"

#include <array>

namespace platform::ddraw {
namespace {

struct FormatEntry {
  SurfaceFormat format;
  DWORD flags;
  DWORD fourCC;
  DWORD bits;
  DWORD red;
  DWORD green;
  DWORD blue;
  DWORD alpha;
};

// Row order must equal the order of the SurfaceFormat values, because EntryOf uses the value as
// the index. A new format needs its row at the matching position and a larger kKnownFormatCount.
constexpr std::array<FormatEntry, kKnownFormatCount> kEntries{{
    {SurfaceFormat::Argb8888, DDPF_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {SurfaceFormat::Xrgb8888, DDPF_RGB, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::Abgr8888, DDPF_RGB, 0, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
    {SurfaceFormat::Xbgr8888, DDPF_RGB, 0, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::Rgb888, DDPF_RGB, 0, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {SurfaceFormat::Bgr888, DDPF_RGB, 0, 24, 0x000000FF, 0x0000FF00, 0x00FF0000, 0},
    {SurfaceFormat::Xrgb1555, DDPF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {SurfaceFormat::Argb1555, DDPF_RGB, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {SurfaceFormat::Bgr565, DDPF_RGB, 0, 16, 0x001F, 0x07E0, 0xF800, 0},
    {SurfaceFormat::Rgb565, DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0},
    {SurfaceFormat::Uyvy, DDPF_FOURCC, FOURCC_UYVY, 16, 0, 0, 0, 0},
    {SurfaceFormat::Yuy2, DDPF_FOURCC, FOURCC_YUY2, 16, 0, 0, 0, 0},
    {SurfaceFormat::Pal8, DDPF_RGB | DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0},
}};

const FormatEntry* EntryOf(SurfaceFormat format) {
  int index = static_cast<int>(format);
  if (index < 0 || index >= kKnownFormatCount) return nullptr;
  return &kEntries[index];
}

// Gives 32 for an empty mask, which is no valid shift for a DWORD; PackChannel returns before that
// can happen.
int LowestBit(DWORD mask) {
  int shift = 0;
  while (shift < 32 && !(mask & (1u << shift))) ++shift;
  return shift;
}

int BitCount(DWORD mask) {
  int count = 0;
  // Each step clears the lowest set bit, so the loop runs once per set bit: 6 times for 0x07E0.
  for (; mask; mask &= mask - 1) ++count;
  return count;
}

DWORD PackChannel(BYTE value, DWORD mask) {
  if (!mask) return 0;
  // Keeps the channel's top bits and moves them into place. 200 with mask 0xF800: 5 bits, 200 >> 3
  // = 25, 25 << 11 = 0xC800. A mask wider than 8 bits would make the first shift negative.
  return (static_cast<DWORD>(value) >> (8 - BitCount(mask))) << LowestBit(mask);
}

}  // namespace

int BitsPerPixel(SurfaceFormat format) {
  const FormatEntry* entry = EntryOf(format);
  return entry ? static_cast<int>(entry->bits) : 0;
}

int BytesPerPixel(SurfaceFormat format) { return BitsPerPixel(format) / 8; }

DWORD ColourMask(SurfaceFormat format) {
  const FormatEntry* entry = EntryOf(format);
  if (!entry) return 0;
  // The palette row has no channel masks, yet all eight index bits decide the colour.
  if (format == SurfaceFormat::Pal8) return 0xFF;
  return entry->red | entry->green | entry->blue;
}

bool SameMemoryLayout(SurfaceFormat a, SurfaceFormat b) {
  auto base = [](SurfaceFormat f) {
    switch (f) {
      case SurfaceFormat::Argb8888: return SurfaceFormat::Xrgb8888;
      case SurfaceFormat::Abgr8888: return SurfaceFormat::Xbgr8888;
      case SurfaceFormat::Argb1555: return SurfaceFormat::Xrgb1555;
      default: return f;
    }
  };
  // Without the first test two Unknown formats would count as copyable.
  return a != SurfaceFormat::Unknown && base(a) == base(b);
}

SurfaceFormat ClassifyPixelFormat(const DDPIXELFORMAT& format) {
  if (format.dwFlags & DDPF_FOURCC) {
    if (format.dwFourCC == FOURCC_UYVY) return SurfaceFormat::Uyvy;
    if (format.dwFourCC == FOURCC_YUY2) return SurfaceFormat::Yuy2;
    return SurfaceFormat::Unknown;
  }
  if (!(format.dwFlags & DDPF_RGB)) return SurfaceFormat::Unknown;
  if (format.dwFlags & DDPF_PALETTEINDEXED8) {
    return format.dwRGBBitCount == 8 ? SurfaceFormat::Pal8 : SurfaceFormat::Unknown;
  }
  for (const FormatEntry& entry : kEntries) {
    // Passes over the YUV and palette rows, whose zero masks could otherwise match a description
    // with empty masks.
    if (entry.flags != DDPF_RGB) continue;
    // The alpha mask must match too; it is all that separates Argb8888 from Xrgb8888.
    if (entry.bits == format.dwRGBBitCount && entry.red == format.dwRBitMask && entry.green == format.dwGBitMask &&
        entry.blue == format.dwBBitMask && entry.alpha == format.dwRGBAlphaBitMask) {
      return entry.format;
    }
  }
  return SurfaceFormat::Unknown;
}

DDPIXELFORMAT DescribeFormat(SurfaceFormat format) {
  DDPIXELFORMAT description{};
  description.dwSize = sizeof(DDPIXELFORMAT);
  const FormatEntry* entry = EntryOf(format);
  if (!entry) return description;
  description.dwFlags = entry->flags;
  description.dwFourCC = entry->fourCC;
  // A YUV description is identified by its FOURCC alone; bit count and masks stay zero.
  if (!IsYuv(format)) {
    description.dwRGBBitCount = entry->bits;
    description.dwRBitMask = entry->red;
    description.dwGBitMask = entry->green;
    description.dwBBitMask = entry->blue;
    description.dwRGBAlphaBitMask = entry->alpha;
  }
  return description;
}

DWORD PackColour(COLORREF colour, SurfaceFormat format) {
  BYTE r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  // Three bits of red, three of green, two of blue: (255, 128, 0) gives 7 << 5 | 4 << 2 | 0 =
  // 0xF0.
  if (format == SurfaceFormat::Pal8) return static_cast<DWORD>((r >> 5) << 5 | (g >> 5) << 2 | (b >> 6));
  const FormatEntry* entry = EntryOf(format);
  if (!entry || IsYuv(format)) return 0;
  // Alpha bits are left at zero, also in formats that have them.
  return PackChannel(r, entry->red) | PackChannel(g, entry->green) | PackChannel(b, entry->blue);
}

}  // namespace platform::ddraw
