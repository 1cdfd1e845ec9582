/*
 * Packs 0x00RRGGBB colours into the pixel layouts that surfaces use, by format index for RGB and
 * by FourCC for YUV.
 */
#include "display/colour_conversion.h"

#include "platform/ddraw/ddraw.h"

YuvColour RgbToYuv(BYTE red, BYTE green, BYTE blue) {
  const double r = red, g = green, b = blue;
  // Pure red (255, 0, 0) gives 65.5, 90.3 and 239.9, stored as 65, 90 and 239.
  int y = static_cast<int>(0.257 * r + 0.504 * g + 0.098 * b);
  int u = static_cast<int>(0.439 * b - 0.148 * r - 0.291 * g + 128);
  int v = static_cast<int>(0.439 * r - 0.368 * g - 0.071 * b + 128);
  return YuvColour{static_cast<BYTE>(y), static_cast<BYTE>(u), static_cast<BYTE>(v)};
}

bool HasRedAndBlueExchanged(int formatIndex) {
  return formatIndex == 2 || formatIndex == 3 || formatIndex == 5 || formatIndex == 8;
}

DWORD RgbFillValue(int formatIndex, DWORD colour) {
  const DWORD r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  // Low bits are cut off, not rounded. Orange 0xFF8000 is 0xFC00 in format 9 (red 31, green 32)
  // and 0x041F in format 8, where red sits in the low bits.
  if (formatIndex == 6 || formatIndex == 7) return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
  if (formatIndex == 8) return (b >> 3) << 11 | (g >> 2) << 5 | (r >> 3);
  if (formatIndex == 9) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return HasRedAndBlueExchanged(formatIndex) ? ExchangeRedBlue(colour) : colour;
}

void WriteYuvPair(BYTE* pair, DWORD fourCC, const YuvColour& left, const YuvColour& right) {
  if (fourCC == FOURCC_YUY2) {
    pair[0] = left.y, pair[1] = left.u, pair[2] = right.y, pair[3] = right.v;
  } else if (fourCC == FOURCC_UYVY) {
    pair[0] = left.u, pair[1] = left.y, pair[2] = right.v, pair[3] = right.y;
  }
}
