/*
 * Moves pixels between surfaces in memory: same-size copies, nearest-neighbour stretches and solid
 * fills. Rows are found through each area's pitch, which may be larger than the pixels of a row
 * need. Nothing here clips or converts: a copy or stretch carries the source's bytes over
 * unchanged, so both areas have to share a pixel layout and the rectangles have to lie inside
 * them. The routines keep no state and take no lock.
 */
#include "platform/ddraw/blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::ddraw {
namespace {

// The unit a stretch moves: one pixel, or one pixel pair of a YUV format.
struct StretchUnit {
  int bytes;
  // Pixels in one unit; pixel coordinates are divided by it to become unit indexes.
  int divisor;
};
StretchUnit UnitOf(SurfaceFormat format) {
  // A YUV pair shares its chroma between two pixels, so it is moved whole; picking single pixels
  // would mix chroma of different pairs.
  if (IsYuv(format)) return {4, 2};
  return {BytesPerPixel(format), 1};
}

void CopyUnit(std::uint8_t* to, const std::uint8_t* from, int bytes) {
  switch (bytes) {
    case 1: *to = *from; break;
    case 2: std::memcpy(to, from, 2); break;
    case 3: std::memcpy(to, from, 3); break;
    default: std::memcpy(to, from, 4); break;
  }
}

}  // namespace

void CopyArea(const PixelArea& dest, int x, int y, const PixelArea& source, const RECT& sourceRect) {
  // Columns 10 to 30 of a 4-byte format give 120 - 40 = 80 bytes.
  const long rowBytes = PixelOffset(source.format, sourceRect.right) - PixelOffset(source.format, sourceRect.left);
  const int rows = sourceRect.bottom - sourceRect.top;
  const std::uint8_t* from = source.bits + sourceRect.top * source.pitch + PixelOffset(source.format, sourceRect.left);
  std::uint8_t* to = dest.bits + static_cast<long>(y) * dest.pitch + PixelOffset(dest.format, x);

  // Shared memory is recognised by an equal row 0 pointer, so overlapping areas must be given with
  // the same bits.
  if (dest.bits != source.bits) {
    // Rows without padding on either side form one block; otherwise the loop below leaves the
    // destination's padding untouched.
    if (rowBytes == source.pitch && rowBytes == dest.pitch) {
      std::memcpy(to, from, static_cast<std::size_t>(rowBytes) * rows);
      return;
    }
    for (int row = 0; row < rows; ++row) {
      std::memcpy(to, from, rowBytes);
      to += dest.pitch;
      from += source.pitch;
    }
    return;
  }
  // One memory: a destination below the source is copied from the bottom row up, so that no
  // source row is overwritten before it is read; memmove takes care of overlap within a row.
  if (to > from) {
    // Moving rows 0 to 9 down to row 2 begins with row 9 to row 11.
    to += (rows - 1) * dest.pitch;
    from += (rows - 1) * source.pitch;
    for (int row = 0; row < rows; ++row) {
      std::memmove(to, from, rowBytes);
      to -= dest.pitch;
      from -= source.pitch;
    }
  } else {
    for (int row = 0; row < rows; ++row) {
      std::memmove(to, from, rowBytes);
      to += dest.pitch;
      from += source.pitch;
    }
  }
}

void StretchArea(const PixelArea& dest, const RECT& destRect, const PixelArea& source, const RECT& sourceRect) {
  const StretchUnit unit = UnitOf(dest.format);
  const int destLeft = destRect.left / unit.divisor;
  // Rounded up, so an odd last pixel still gets a pair: 5 YUV pixels make (5 + 1) / 2 = 3 units.
  const int destUnits = (destRect.right - destRect.left + unit.divisor - 1) / unit.divisor;
  const int sourceLeft = sourceRect.left / unit.divisor;
  // A YUV source one pixel wide would round to no units; it still reads one pair.
  const int sourceUnits = std::max(1, (sourceRect.right - sourceRect.left) / unit.divisor);
  const int destRows = destRect.bottom - destRect.top;
  const int sourceRows = sourceRect.bottom - sourceRect.top;

  std::vector<long> sourceOffsets(destUnits);
  for (int i = 0; i < destUnits; ++i) {
    // Samples at the centre of the unit, in integers. Shrinking 4 units to 2 picks 1 * 4 / 4 = 1
    // and 3 * 4 / 4 = 3. Since 2i + 1 is below 2 * destUnits, the index stays below sourceUnits.
    long unitIndex = (2L * i + 1) * sourceUnits / (2L * destUnits);
    sourceOffsets[i] = (sourceLeft + unitIndex) * unit.bytes;
  }
  for (int row = 0; row < destRows; ++row) {
    long sourceRow = sourceRect.top + (2L * row + 1) * sourceRows / (2L * destRows);
    const std::uint8_t* from = source.bits + sourceRow * source.pitch;
    std::uint8_t* to = dest.bits + (destRect.top + row) * dest.pitch + static_cast<long>(destLeft) * unit.bytes;
    for (int i = 0; i < destUnits; ++i, to += unit.bytes) CopyUnit(to, from + sourceOffsets[i], unit.bytes);
  }
}

void FillArea(const PixelArea& dest, const RECT& rect, DWORD value) {
  const int count = rect.right - rect.left;
  const int bytes = BytesPerPixel(dest.format);
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row = dest.bits + static_cast<long>(y) * dest.pitch + static_cast<long>(rect.left) * bytes;
    switch (bytes) {
      case 4: std::fill_n(reinterpret_cast<std::uint32_t*>(row), count, value); break;
      case 2: std::fill_n(reinterpret_cast<std::uint16_t*>(row), count, static_cast<std::uint16_t>(value)); break;
      case 1: std::memset(row, static_cast<int>(value & 0xFF), count); break;
      case 3:
        // Low byte first: 0x112233 is stored as 33 22 11.
        for (int i = 0; i < count; ++i, row += 3) {
          row[0] = static_cast<std::uint8_t>(value);
          row[1] = static_cast<std::uint8_t>(value >> 8);
          row[2] = static_cast<std::uint8_t>(value >> 16);
        }
        break;
      default: break;
    }
  }
}

}  // namespace platform::ddraw
