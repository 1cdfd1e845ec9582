// The per-pixel work of the effects that mix the old and the new picture with the processor:
// surface rows unpacked into one byte per channel, rows of bytes blended with weights out of
// 256, and blended bytes packed back into surface rows.
//
// Every channel is blended as out = (old x oldWeight + new x (256 - oldWeight)) >> 8, exactly,
// in 16-bit lanes (the sum never exceeds 255 x 256). The loops run over contiguous bytes without
// branches so that the compiler turns them into vector code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace transitions::blend {

// How the pixels of one pixel-format index are held while they are blended.
//  - 32-bit formats (0 to 3): the pixel's four bytes. The fourth byte is never blended in
//    effect: the new picture carries the old picture's fourth byte (see CarryFourthBytes), and
//    a blend of two equal values gives that value back, so the overlay keeps its byte 3.
//  - 24-bit formats (4, 5): the pixel's three bytes.
//  - 16-bit formats (6 to 9): the three colour fields, one byte each, in three planes: a row's
//    channel k lies in the k-th plane, in the order of the format's table entry.
//  - YUV formats (10, 11): the pixel's two bytes.
struct PixelLayout {
  int formatIndex = 0;
  int surfaceBytes = 0;  // bytes of one pixel in surface memory
  int entryBytes = 0;    // bytes of one unpacked pixel
  bool planar = false;   // 16-bit fields: unpacked into planes, packed back afterwards

  std::size_t EntryRowBytes(std::size_t pixels) const { return pixels * static_cast<std::size_t>(entryBytes); }
  // Bytes that belong to one pixel next to each other: the entry, or one byte of a plane.
  int InterleavedBytes() const { return planar ? 1 : entryBytes; }
};

// The layout of a pixel-format index; none outside 0 to 11.
std::optional<PixelLayout> LayoutOf(int formatIndex);

// `pixels` pixels of a surface row into entries. Planar entries put channel k at
// entries + k x planeStride (planeStride at least `pixels`); the others ignore planeStride.
void UnpackRow(const PixelLayout& layout, const std::uint8_t* surfaceRow, std::uint8_t* entries, std::size_t pixels,
               std::size_t planeStride);
// `pixels` entries into a surface row. 5-5-5 pixels get bit 15 clear.
void PackRow(const PixelLayout& layout, const std::uint8_t* entries, std::uint8_t* surfaceRow, std::size_t pixels,
             std::size_t planeStride);

// Gives every entry of the new picture the fourth byte of the old picture's entry (32-bit
// layouts, four bytes an entry).
void CarryFourthBytes(const std::uint8_t* oldEntries, std::uint8_t* newEntries, std::size_t pixels);

// out[i] = (old[i] x oldWeight + new[i] x (256 - oldWeight)) >> 8 for `count` bytes;
// oldWeight 0 to 256. `out` may not overlap the inputs.
void BlendUniform(const std::uint8_t* oldBytes, const std::uint8_t* newBytes, std::uint8_t* out, std::size_t count,
                  unsigned oldWeight);

// out[i] = (old[i] x (256 - newWeights[i]) + new[i] x newWeights[i]) >> 8 for `count` bytes;
// every weight 0 to 256. `out` may not overlap the inputs.
void BlendWeighted(const std::uint8_t* oldBytes, const std::uint8_t* newBytes, const std::uint16_t* newWeights,
                   std::uint8_t* out, std::size_t count);

}  // namespace transitions::blend
