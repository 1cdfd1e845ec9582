// BitBlt: rectangle copies between device contexts, converting between pixel layouts.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/clipping.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_codec.h"

namespace {

using platform::gdi::PixelLayout;
using platform::gdi::PixelMemory;

struct CopyRect {
  int destinationX, destinationY, sourceX, sourceY, width, height;
};

// ClipAxis takes its inputs by value and writes its outputs last, so the same fields can serve as
// both. With destinationX -2, sourceX 1, width 10 and memories 20 and 8 wide, the shift is 2,
// leaving destinationX 0, sourceX 3 and width 5. After a false answer the rectangle may be half
// clipped and must not be used.
bool ClipToBoth(CopyRect& r, const PixelMemory& destination, const PixelMemory& source) {
  using platform::gdi::ClipAxis;
  return ClipAxis(r.destinationX, r.sourceX, r.width, destination.width, source.width, r.destinationX, r.sourceX,
                  r.width) &&
         ClipAxis(r.destinationY, r.sourceY, r.height, destination.height, source.height, r.destinationY, r.sourceY,
                  r.height);
}

template <PixelLayout kFrom, PixelLayout kTo>
void ConvertRow(const std::uint8_t* from, std::uint8_t* to, int width) {
  constexpr int kFromBytes = platform::gdi::BytesPerPixel(kFrom);
  constexpr int kToBytes = platform::gdi::BytesPerPixel(kTo);
  if constexpr (kFrom == PixelLayout::Xrgb8888 && kTo == PixelLayout::Xrgb8888) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t s, d;
      std::memcpy(&s, from + 4 * x, 4);
      std::memcpy(&d, to + 4 * x, 4);
      // Keeps the destination's byte 3, as StoreColour does; a plain memcpy of the row would
      // overwrite it.
      d = (d & 0xFF000000u) | (s & 0x00FFFFFFu);
      std::memcpy(to + 4 * x, &d, 4);
    }
  } else if constexpr (kFrom == kTo && kTo != PixelLayout::Rgb555) {
    // These layouts have no spare bits to keep, so whole rows can be copied. 5-5-5 goes pixel by
    // pixel below because bit 15 must stay as the destination had it.
    std::memcpy(to, from, static_cast<std::size_t>(width) * kToBytes);
  } else {
    for (int x = 0; x < width; ++x) {
      platform::gdi::StoreColour<kTo>(to + kToBytes * x, platform::gdi::LoadColour<kFrom>(from + kFromBytes * x));
    }
  }
}

void CopyRows(const CopyRect& r, const PixelMemory& destination, const PixelMemory& source) {
  // A copy within one memory may overlap: go through a row buffer, bottom up when moving down.
  const bool sameMemory = destination.bits == source.bits;
  const int bytesPerSourcePixel = platform::gdi::BytesPerPixel(source.layout);
  // Sized in source pixels because it holds a row before conversion; it stays empty when the
  // memories differ.
  std::vector<std::uint8_t> rowBuffer(sameMemory ? static_cast<std::size_t>(r.width) * bytesPerSourcePixel : 0);
  // Moving rows 0 to 9 down by 2 top first would overwrite row 2 before it is read. Starting with
  // row 9 reads each row before its place is written.
  const bool bottomUp = sameMemory && r.destinationY > r.sourceY;
  platform::gdi::WithLayout(source.layout, [&](auto from) {
    platform::gdi::WithLayout(destination.layout, [&](auto to) {
      for (int i = 0; i < r.height; ++i) {
        const int row = bottomUp ? r.height - 1 - i : i;
        const std::uint8_t* sourceRow = platform::gdi::PixelAddress(source, r.sourceX, r.sourceY + row);
        std::uint8_t* destinationRow = platform::gdi::PixelAddress(destination, r.destinationX, r.destinationY + row);
        // Row order does not help when source and destination share a row: the buffer keeps pixels
        // already written from being read as source.
        if (sameMemory) {
          std::memcpy(rowBuffer.data(), sourceRow, rowBuffer.size());
          sourceRow = rowBuffer.data();
        }
        ConvertRow<decltype(from)::value, decltype(to)::value>(sourceRow, destinationRow, r.width);
      }
    });
  });
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  if (rop != SRCCOPY) return FALSE;
  platform::gdi::detail::DrawTarget to, from;
  if (!platform::gdi::detail::AcquireDrawTarget(destination, to)) return FALSE;
  if (!platform::gdi::detail::AcquireDrawTarget(source, from)) return FALSE;
  CopyRect r{x, y, sourceX, sourceY, width, height};
  // An empty intersection still counts as success. A zero or negative width or height ends the
  // same way, since ClipAxis finds no extent left.
  if (ClipToBoth(r, to.memory, from.memory)) CopyRows(r, to.memory, from.memory);
  return TRUE;
}
