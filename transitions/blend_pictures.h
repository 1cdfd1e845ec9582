// The old and the new picture of a pixel effect, unpacked once, and the blends of a frame
// written from them into the locked overlay. Everything a frame needs is allocated when the
// pictures are made, before the first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/wintypes.h"
#include "transitions/locked_pixels.h"
#include "transitions/pixel_blend.h"

namespace transitions::blend {

class BlendPictures {
 public:
  // Room for `width` x `height` pixels of both pictures; check Allocated().
  BlendPictures(const PixelLayout& layout, LONG width, LONG height);

  bool Allocated() const;

  // The area written is the effect's area, kept inside both surfaces.
  void TakeNewPicture(const LockedPixels& screenBuffer);
  // Also gives the new picture the old one's byte 3 of every 32-bit pixel, so that blends keep it.
  void TakeOldPicture(const LockedPixels& overlay);

  LONG Width() const { return width_; }
  const PixelLayout& Layout() const { return layout_; }

  // Every pixel of the area with the old picture's weight `oldWeight` (0 to 256).
  void BlendEverything(const LockedPixels& overlay, unsigned oldWeight);
  // Columns first to last - 1 of the area with the new picture's weights, one for every
  // interleaved byte of a pixel (PixelLayout::InterleavedBytes), starting with column `first`.
  void BlendColumns(const LockedPixels& overlay, LONG first, LONG last, const std::uint16_t* newWeights);

 private:
  static constexpr int kPlanes = 3;

  void FitInside(const LockedPixels& surface);
  void Unpack(const LockedPixels& surface, std::uint8_t* entries);
  std::size_t RowOffset(LONG y) const { return rowBytes_ * static_cast<std::size_t>(y); }
  std::size_t PlaneOffset(int plane) const { return stride_ * static_cast<std::size_t>(plane); }
  const std::uint8_t* OldRow(LONG y) const { return oldEntries_.get() + RowOffset(y); }
  std::uint8_t* NewRow(LONG y) { return newEntries_.get() + RowOffset(y); }
  std::uint8_t* SurfaceAt(const LockedPixels& surface, LONG y, LONG x) const;

  PixelLayout layout_;
  LONG width_;
  LONG height_;
  std::size_t stride_ = 0;  // pixels of an unpacked row, and the distance between its planes
  std::size_t rowBytes_ = 0;
  std::unique_ptr<std::uint8_t[]> oldEntries_;
  std::unique_ptr<std::uint8_t[]> newEntries_;
  std::unique_ptr<std::uint8_t[]> blendedRow_;  // planar layouts: a row before packing
};

}  // namespace transitions::blend
