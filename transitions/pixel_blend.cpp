#include "transitions/pixel_blend.h"

#include <cstring>

namespace transitions::blend {
namespace {

using Byte = std::uint8_t;
using Word = std::uint16_t;

constexpr int kLastFormat = 11;

// Where the three channels of a 16-bit pixel lie: entry byte k holds the field at shift[k].
struct FieldLayout {
  unsigned shift[3];
  unsigned mask[3];
};

// 6, 7: 5-5-5, channel 0 at bits 10-14; 8: 5-6-5 with channel 0 at bits 0-4; 9: 5-6-5 with
// channel 0 at bits 11-15.
constexpr FieldLayout kFields555{{10, 5, 0}, {0x1F, 0x1F, 0x1F}};
constexpr FieldLayout kFields565Low{{0, 5, 11}, {0x1F, 0x3F, 0x1F}};
constexpr FieldLayout kFields565High{{11, 5, 0}, {0x1F, 0x3F, 0x1F}};

const FieldLayout& FieldsOf(int formatIndex) {
  if (formatIndex == 8) return kFields565Low;
  if (formatIndex == 9) return kFields565High;
  return kFields555;
}

Word LoadWord(const Byte* p) {
  Word value;
  std::memcpy(&value, p, sizeof(value));
  return value;
}

void StoreWord(Byte* p, Word value) { std::memcpy(p, &value, sizeof(value)); }

void UnpackFields(const FieldLayout& f, const Byte* __restrict row, Byte* __restrict entries, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned p = LoadWord(row + 2 * i);
    entries[4 * i + 0] = static_cast<Byte>((p >> f.shift[0]) & f.mask[0]);
    entries[4 * i + 1] = static_cast<Byte>((p >> f.shift[1]) & f.mask[1]);
    entries[4 * i + 2] = static_cast<Byte>((p >> f.shift[2]) & f.mask[2]);
    entries[4 * i + 3] = 0;
  }
}

void PackFields(const FieldLayout& f, const Byte* __restrict entries, Byte* __restrict row, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned p = (static_cast<unsigned>(entries[4 * i + 0]) << f.shift[0]) |
                       (static_cast<unsigned>(entries[4 * i + 1]) << f.shift[1]) |
                       (static_cast<unsigned>(entries[4 * i + 2]) << f.shift[2]);
    StoreWord(row + 2 * i, static_cast<Word>(p));
  }
}

}  // namespace

std::optional<PixelLayout> LayoutOf(int formatIndex) {
  if (formatIndex < 0 || formatIndex > kLastFormat) return std::nullopt;
  if (formatIndex <= 3) return PixelLayout{formatIndex, 4, 4, false};
  if (formatIndex <= 5) return PixelLayout{formatIndex, 3, 3, false};
  if (formatIndex <= 9) return PixelLayout{formatIndex, 2, 4, true};
  return PixelLayout{formatIndex, 2, 2, false};
}

void UnpackRow(const PixelLayout& layout, const Byte* surfaceRow, Byte* entries, std::size_t pixels) {
  if (layout.packed) {
    UnpackFields(FieldsOf(layout.formatIndex), surfaceRow, entries, pixels);
  } else {
    std::memcpy(entries, surfaceRow, layout.EntryRowBytes(pixels));
  }
}

void PackRow(const PixelLayout& layout, const Byte* entries, Byte* surfaceRow, std::size_t pixels) {
  if (layout.packed) {
    PackFields(FieldsOf(layout.formatIndex), entries, surfaceRow, pixels);
  } else {
    std::memcpy(surfaceRow, entries, layout.EntryRowBytes(pixels));
  }
}

void CarryFourthBytes(const Byte* __restrict oldEntries, Byte* __restrict newEntries, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) newEntries[4 * i + 3] = oldEntries[4 * i + 3];
}

// The sums stay below 65536, so 16-bit lanes hold them exactly.
void BlendUniform(const Byte* __restrict oldBytes, const Byte* __restrict newBytes, Byte* __restrict out,
                  std::size_t count, unsigned oldWeight) {
  const Word weightOld = static_cast<Word>(oldWeight);
  const Word weightNew = static_cast<Word>(256 - oldWeight);
  for (std::size_t i = 0; i < count; ++i) {
    const Word sum = static_cast<Word>(oldBytes[i] * weightOld + newBytes[i] * weightNew);
    out[i] = static_cast<Byte>(sum >> 8);
  }
}

void BlendWeighted(const Byte* __restrict oldBytes, const Byte* __restrict newBytes,
                   const Word* __restrict newWeights, Byte* __restrict out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Word weightNew = newWeights[i];
    const Word weightOld = static_cast<Word>(256 - weightNew);
    const Word sum = static_cast<Word>(oldBytes[i] * weightOld + newBytes[i] * weightNew);
    out[i] = static_cast<Byte>(sum >> 8);
  }
}

}  // namespace transitions::blend
