// Colour conversions of the show: 0x00RRGGBB colours into pixel values of the table formats and
// into YUV.
#pragma once

#include "platform/wintypes.h"

struct YuvColour {
  BYTE y;
  BYTE u;
  BYTE v;
};

// Y = 0.257 R + 0.504 G + 0.098 B (no offset of 16), U = 0.439 B - 0.148 R - 0.291 G + 128,
// V = 0.439 R - 0.368 G - 0.071 B + 128; each truncated toward zero, its low byte kept.
YuvColour RgbToYuv(BYTE red, BYTE green, BYTE blue);

// The formats that store blue where the others store red (2, 3, 5 and the 5-6-5 format 8).
bool HasRedAndBlueExchanged(int formatIndex);

// The fill value of a colour (0x00RRGGBB) for RGB formats 0 to 9, in the format's own byte
// order: the colour itself for 0, 1 and 4, red and blue exchanged for 2, 3 and 5, 5-5-5 for 6
// and 7, 5-6-5 for 9 and 5-6-5 with red and blue exchanged for 8. Every fill of a surface
// (desktop colour, backgrounds, pictures) thus shows the same colour the picture would.
DWORD RgbFillValue(int formatIndex, DWORD colour);

// One pixel pair (four bytes) of a YUV surface: U from the left pixel, V from the right one.
// UYVY stores U, Y0, V, Y1; YUY2 stores Y0, U, Y1, V; any other FourCC writes nothing.
void WriteYuvPair(BYTE* pair, DWORD fourCC, const YuvColour& left, const YuvColour& right);

// 0x00RRGGBB <-> COLORREF (0x00BBGGRR): red and blue bytes exchanged.
constexpr DWORD ExchangeRedBlue(DWORD colour) {
  return (colour & 0x0000FF00) | ((colour & 0xFF) << 16) | ((colour >> 16) & 0xFF);
}
