/*
 * Unpacks two locked surfaces into buffers of equal shape and writes weighted mixes of them to the
 * overlay. The new picture must be taken before the old one, whose fourth bytes are then copied
 * into the new entries. Planar layouts are blended plane by plane into a spare row and packed from
 * there; the others are blended straight into the surface.
 */
#include "transitions/blend_pictures.h"

#include <algorithm>
#include <new>

namespace transitions::blend {
namespace {

using Byte = std::uint8_t;

// Gives null instead of throwing when memory runs out, which Allocated() then reports.
std::unique_ptr<Byte[]> AllocateBytes(std::size_t count) {
  return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[count]);
}

}  // namespace

BlendPictures::BlendPictures(const PixelLayout& layout, LONG width, LONG height)
    : layout_(layout), width_(std::max<LONG>(width, 0)), height_(std::max<LONG>(height, 0)) {
  // Stride and row size keep the requested width even when FitInside later narrows the area, so
  // row and plane offsets stay valid.
  stride_ = static_cast<std::size_t>(width_);
  rowBytes_ = layout_.EntryRowBytes(stride_);
  const std::size_t bytes = rowBytes_ * static_cast<std::size_t>(height_);
  oldEntries_ = AllocateBytes(bytes);
  newEntries_ = AllocateBytes(bytes);
  if (layout_.planar) blendedRow_ = AllocateBytes(rowBytes_);
}

bool BlendPictures::Allocated() const { return oldEntries_ && newEntries_ && (!layout_.planar || blendedRow_); }

void BlendPictures::TakeNewPicture(const LockedPixels& screenBuffer) {
  FitInside(screenBuffer);
  Unpack(screenBuffer, newEntries_.get());
}

void BlendPictures::TakeOldPicture(const LockedPixels& overlay) {
  FitInside(overlay);
  Unpack(overlay, oldEntries_.get());
  if (layout_.entryBytes != 4) return;
  for (LONG y = 0; y < height_; ++y) CarryFourthBytes(OldRow(y), NewRow(y), static_cast<std::size_t>(width_));
}

void BlendPictures::BlendEverything(const LockedPixels& overlay, unsigned oldWeight) {
  const std::size_t pixels = static_cast<std::size_t>(width_);
  for (LONG y = 0; y < height_; ++y) {
    if (layout_.planar) {
      // Planes lie stride_ bytes apart, not width_: with room for 64 pixels fitted to 60, they
      // start at 0, 64 and 128 and 60 bytes of each are blended.
      for (int plane = 0; plane < kPlanes; ++plane) {
        const std::size_t at = PlaneOffset(plane);
        BlendUniform(OldRow(y) + at, NewRow(y) + at, blendedRow_.get() + at, pixels, oldWeight);
      }
      PackRow(layout_, blendedRow_.get(), SurfaceAt(overlay, y, 0), pixels, stride_);
    } else {
      BlendUniform(OldRow(y), NewRow(y), SurfaceAt(overlay, y, 0), layout_.EntryRowBytes(pixels), oldWeight);
    }
  }
}

void BlendPictures::BlendColumns(const LockedPixels& overlay, LONG first, LONG last,
                                 const std::uint16_t* newWeights) {
  // Also keeps a negative difference from becoming a huge unsigned count. The range isn't clipped
  // to the area, so callers must pass columns within 0 to Width().
  if (first >= last) return;
  const std::size_t pixels = static_cast<std::size_t>(last - first);
  // A column is one byte in each plane but a whole entry when interleaved. newWeights isn't
  // shifted by this, as it already starts at column `first`.
  const std::size_t skip =
      layout_.planar ? static_cast<std::size_t>(first) : layout_.EntryRowBytes(static_cast<std::size_t>(first));
  for (LONG y = 0; y < height_; ++y) {
    if (layout_.planar) {
      for (int plane = 0; plane < kPlanes; ++plane) {
        const std::size_t at = PlaneOffset(plane) + skip;
        BlendWeighted(OldRow(y) + at, NewRow(y) + at, newWeights, blendedRow_.get() + at, pixels);
      }
      PackRow(layout_, blendedRow_.get() + skip, SurfaceAt(overlay, y, first), pixels, stride_);
    } else {
      BlendWeighted(OldRow(y) + skip, NewRow(y) + skip, newWeights, SurfaceAt(overlay, y, first),
                    layout_.EntryRowBytes(pixels));
    }
  }
}

void BlendPictures::FitInside(const LockedPixels& surface) {
  width_ = std::min(width_, surface.Width());
  height_ = std::min(height_, surface.Height());
}

void BlendPictures::Unpack(const LockedPixels& surface, Byte* entries) {
  for (LONG y = 0; y < height_; ++y) {
    UnpackRow(layout_, surface.Row(y), entries + RowOffset(y), static_cast<std::size_t>(width_), stride_);
  }
}

// Steps by the surface's own pixel size, which is kept apart from the size of an unpacked entry.
Byte* BlendPictures::SurfaceAt(const LockedPixels& surface, LONG y, LONG x) const {
  return surface.Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(layout_.surfaceBytes);
}

}  // namespace transitions::blend
