// Helpers of the imaging tests: pixel access, tolerances, memory contexts, peak memory.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "fixture_encoders.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/decoded_image.h"

namespace imaging_test {

using platform::imaging::DecodedImage;

// The decoded rows are packed as blue, green, red, alpha with no padding, so pixel (x, y) starts
// at byte (y * width + x) * 4: in a picture 23 wide, (2, 1) is at 25 * 4 = 100. Indices 2 and 0
// are swapped on return so that the result compares directly with a pixel of an RgbaPicture. The
// coordinates must lie inside the picture.
inline Colour PixelOf(const DecodedImage& image, int x, int y) {
  const std::uint8_t* p = &image.bgra[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return Colour{p[2], p[1], p[0], p[3]};
}

inline Colour PixelOf(const RgbaPicture& picture, int x, int y) {
  const std::uint8_t* p = picture.At(x, y);
  return Colour{p[0], p[1], p[2], p[3]};
}

// A COLORREF carries no alpha, so the pixel is reported as opaque.
inline Colour PixelOf(HDC dc, int x, int y) {
  const COLORREF c = GetPixel(dc, x, y);
  return Colour{GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

// The limit holds for each channel by itself and is inclusive, so a tolerance of 0 demands
// equality.
inline bool Near(const Colour& a, const Colour& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

// Every pixel of `image` within `tolerance` of `picture`'s (alpha compared too).
inline ::testing::AssertionResult SamePixels(const DecodedImage& image, const RgbaPicture& picture, int tolerance) {
  // The sizes must agree before the loops run, because they index `image` with coordinates taken
  // from `picture`.
  if (image.width != picture.width || image.height != picture.height) {
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << " instead of "
                                         << picture.width << "x" << picture.height;
  }
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!Near(PixelOf(image, x, y), PixelOf(picture, x, y), tolerance)) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << ToString(PixelOf(image, x, y))
                                             << " instead of " << ToString(PixelOf(picture, x, y));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// `size` must not exceed bytes.size(), or the end iterator would lie past the data.
inline Bytes Truncated(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

// The process's peak resident memory so far, in KiB.
inline long PeakResidentKib() {
  // The kernel keeps a high-water mark that does not fall when memory is freed. The difference
  // between two calls therefore shows growth beyond the earlier peak, not the memory in use.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A memory context with a width x height bitmap selected, released at the end.
class BitmapContext {
 public:
  BitmapContext(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~BitmapContext() {
    // The old bitmap goes back first, since GDI does not delete a bitmap that is still selected
    // into a context.
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would release the same three handles a second time.
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;
  HDC dc() const { return dc_; }

  // The context does not remember its bitmap's size, so the caller passes the area to paint,
  // counted from the top left corner.
  void Fill(COLORREF colour, int width, int height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) SetPixel(dc_, x, y, colour);
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
};

}  // namespace imaging_test
