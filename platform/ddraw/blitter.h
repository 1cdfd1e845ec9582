// Copies, stretches and fills on surface memory. Callers have checked every rectangle.
#pragma once

#include <cstdint>

#include "platform/ddraw/surface_format.h"
#include "platform/wintypes.h"

namespace platform::ddraw {

struct PixelArea {
  std::uint8_t* bits = nullptr;  // row 0, pixel 0
  int width = 0;
  int height = 0;
  long pitch = 0;
  SurfaceFormat format = SurfaceFormat::Unknown;
};

// Byte offset of pixel x in a row (YUV formats: 2 bytes a pixel, pairs of 4).
inline long PixelOffset(SurfaceFormat format, int x) {
  return static_cast<long>(x) * (IsYuv(format) ? 2 : BytesPerPixel(format));
}

// Copies the source rectangle to (x, y). Both areas may be the same memory: the result is that of
// reading the whole source first.
void CopyArea(const PixelArea& dest, int x, int y, const PixelArea& source, const RECT& sourceRect);
// Nearest-neighbour stretch; the areas must not share memory.
void StretchArea(const PixelArea& dest, const RECT& destRect, const PixelArea& source, const RECT& sourceRect);
// Writes the pixel value into every pixel of the rectangle (RGB and palette formats).
void FillArea(const PixelArea& dest, const RECT& rect, DWORD value);

}  // namespace platform::ddraw
