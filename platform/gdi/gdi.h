// GDI: device contexts over 32-bit bitmaps, over the screen, and over locked surface memory.
#pragma once

#include <cstdint>

#include "platform/gdi/pixel_memory.h"
#include "platform/wintypes.h"

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The screen's device context (GetDC(nullptr) / ReleaseDC(nullptr, dc)): a 32-bit context of the
// current display mode's size. It has no memory of its own (drawing into it fails); it serves
// as the model for compatible memory contexts. Window contexts (a non-null window) are not
// provided: GetDC answers null for them.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// A memory context (null or any valid context as the model) with the 1 x 1 default bitmap
// selected. Memory contexts are always 32-bit.
HDC CreateCompatibleDC(HDC dc);
// A 32-bit bitmap, initially black; a zero width or height gives a 1 x 1 bitmap, a negative one
// or an unknown context null.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Answers the previously selected object (a 1 x 1 default bitmap for a new memory DC); null when
// the bitmap is already selected into another context, or the context cannot select bitmaps
// (the screen, a context over surface memory).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Colours are 0x00BBGGRR. GetPixel answers CLR_INVALID outside the context's memory; SetPixel
// answers the colour actually stored (reduced to the layout's precision), or CLR_INVALID.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
// Fails (FALSE) for a bitmap still selected into a context; the default bitmap is never deleted.
BOOL DeleteObject(HGDIOBJ object);
BOOL DeleteDC(HDC dc);
// Only SRCCOPY. The copied rectangle is clipped to both contexts' memory; colours are converted
// from the source layout to the destination layout.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

namespace platform::gdi {

// A device context drawing straight into caller-owned memory (a locked surface). The memory
// must outlive the context; DeleteDC releases the context only.
HDC CreateMemoryDC(const PixelMemory& memory);
// The memory a device context currently draws into (its selected bitmap or its surface
// memory); false for an unknown context.
bool GetDCMemory(HDC dc, PixelMemory& memory);

// 8-bit B, G, R, A pixels (alpha not premultiplied), rows top to bottom, with a pitch.
struct BgraPixels {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  long pitch = 0;
};

enum class AlphaMode {
  Ignore,  // the pixels replace what the context holds
  Blend,   // each pixel is mixed with what the context holds by its alpha
};

// Writes the pixels into the context with their top left corner at (x, y), clipped to the
// context's memory and converted to its layout. False for an unknown context or one without
// memory.
bool DrawBgraPixels(HDC dc, int x, int y, const BgraPixels& pixels, AlphaMode alpha);

}  // namespace platform::gdi
