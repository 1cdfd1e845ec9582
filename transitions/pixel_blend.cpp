#include "transitions/pixel_blend.h"

#include <cstring>

// The two blends carry every frame of the fade and the fog. On x86-64 each is built twice, for
// the baseline instruction set and for AVX2 (twice the bytes a vector instruction handles), and
// the processor's own choice is made once when the program loads.
// Sanitizer builds keep one variant: the loader runs a clone's chooser before the sanitizer's
// runtime is ready, and an instrumented chooser crashes the program at load.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELLORA_BLEND_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VELLORA_BLEND_SANITIZED 1
#endif
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(VELLORA_BLEND_SANITIZED)
#if __has_attribute(target_clones)
#define VELLORA_BLEND_CLONES __attribute__((target_clones("default", "avx2")))
#endif
#endif
#ifndef VELLORA_BLEND_CLONES
#define VELLORA_BLEND_CLONES
#endif

namespace transitions::blend {
namespace {

using Byte = std::uint8_t;
using Word = std::uint16_t;

constexpr int kLastFormat = 11;

// Where the three channels of a 16-bit pixel lie: channel k is the field at bit Shift[k], of
// Mask[k]. 6, 7: 5-5-5 with channel 0 at bits 10-14; 8: 5-6-5 with channel 0 at bits 0-4; 9:
// 5-6-5 with channel 0 at bits 11-15. The shifts are constants so that the vector code keeps
// 16-bit lanes.
template <unsigned S0, unsigned S1, unsigned S2, unsigned M0, unsigned M1, unsigned M2>
struct Fields {
  static Word Load(const Byte* p) {
    Word value;
    std::memcpy(&value, p, sizeof(value));
    return value;
  }
  static void Store(Byte* p, Word value) { std::memcpy(p, &value, sizeof(value)); }

  static void Unpack(const Byte* __restrict row, Byte* __restrict first, Byte* __restrict second,
                     Byte* __restrict third, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
      const Word p = Load(row + 2 * i);
      first[i] = static_cast<Byte>((p >> S0) & M0);
      second[i] = static_cast<Byte>((p >> S1) & M1);
      third[i] = static_cast<Byte>((p >> S2) & M2);
    }
  }

  static void Pack(const Byte* __restrict first, const Byte* __restrict second, const Byte* __restrict third,
                   Byte* __restrict row, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
      const Word a = first[i];
      const Word b = second[i];
      const Word c = third[i];
      Store(row + 2 * i, static_cast<Word>((a << S0) | (b << S1) | (c << S2)));
    }
  }
};

using Fields555 = Fields<10, 5, 0, 0x1F, 0x1F, 0x1F>;
using Fields565Low = Fields<0, 5, 11, 0x1F, 0x3F, 0x1F>;
using Fields565High = Fields<11, 5, 0, 0x1F, 0x3F, 0x1F>;

template <typename F>
void UnpackPlanes(const Byte* row, Byte* planes, std::size_t pixels, std::size_t planeStride) {
  F::Unpack(row, planes, planes + planeStride, planes + 2 * planeStride, pixels);
}

template <typename F>
void PackPlanes(const Byte* planes, Byte* row, std::size_t pixels, std::size_t planeStride) {
  F::Pack(planes, planes + planeStride, planes + 2 * planeStride, row, pixels);
}

}  // namespace

std::optional<PixelLayout> LayoutOf(int formatIndex) {
  if (formatIndex < 0 || formatIndex > kLastFormat) return std::nullopt;
  if (formatIndex <= 3) return PixelLayout{formatIndex, 4, 4, false};
  if (formatIndex <= 5) return PixelLayout{formatIndex, 3, 3, false};
  if (formatIndex <= 9) return PixelLayout{formatIndex, 2, 3, true};
  return PixelLayout{formatIndex, 2, 2, false};
}

void UnpackRow(const PixelLayout& layout, const Byte* surfaceRow, Byte* entries, std::size_t pixels,
               std::size_t planeStride) {
  switch (layout.planar ? layout.formatIndex : -1) {
    case 6:
    case 7: UnpackPlanes<Fields555>(surfaceRow, entries, pixels, planeStride); break;
    case 8: UnpackPlanes<Fields565Low>(surfaceRow, entries, pixels, planeStride); break;
    case 9: UnpackPlanes<Fields565High>(surfaceRow, entries, pixels, planeStride); break;
    default: std::memcpy(entries, surfaceRow, layout.EntryRowBytes(pixels)); break;
  }
}

void PackRow(const PixelLayout& layout, const Byte* entries, Byte* surfaceRow, std::size_t pixels,
             std::size_t planeStride) {
  switch (layout.planar ? layout.formatIndex : -1) {
    case 6:
    case 7: PackPlanes<Fields555>(entries, surfaceRow, pixels, planeStride); break;
    case 8: PackPlanes<Fields565Low>(entries, surfaceRow, pixels, planeStride); break;
    case 9: PackPlanes<Fields565High>(entries, surfaceRow, pixels, planeStride); break;
    default: std::memcpy(surfaceRow, entries, layout.EntryRowBytes(pixels)); break;
  }
}

void CarryFourthBytes(const Byte* __restrict oldEntries, Byte* __restrict newEntries, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) newEntries[4 * i + 3] = oldEntries[4 * i + 3];
}

// The sums stay below 65536, so 16-bit lanes hold them exactly.
VELLORA_BLEND_CLONES
void BlendUniform(const Byte* __restrict oldBytes, const Byte* __restrict newBytes, Byte* __restrict out,
                  std::size_t count, unsigned oldWeight) {
  const Word weightOld = static_cast<Word>(oldWeight);
  const Word weightNew = static_cast<Word>(256 - oldWeight);
  for (std::size_t i = 0; i < count; ++i) {
    const Word sum = static_cast<Word>(oldBytes[i] * weightOld + newBytes[i] * weightNew);
    out[i] = static_cast<Byte>(sum >> 8);
  }
}

VELLORA_BLEND_CLONES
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
