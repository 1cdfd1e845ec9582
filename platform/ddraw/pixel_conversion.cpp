#include "platform/ddraw/pixel_conversion.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::ddraw {
namespace {

constexpr std::uint32_t Xrgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }
constexpr std::uint32_t Widen5(std::uint32_t v) { return (v << 3) | (v >> 2); }
constexpr std::uint32_t Widen6(std::uint32_t v) { return (v << 2) | (v >> 4); }
constexpr std::uint32_t ClampByte(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Every frame the presenter sends goes through these loops, so they are written for the
// vectoriser (which GCC runs at -O2 only when asked) and built twice on x86-64, for the baseline
// instruction set and for AVX2; the processor's own choice is made once when the program loads.
#if defined(__GNUC__) && !defined(__clang__)
#define VELLORA_ROW_VECTORISE __attribute__((optimize("tree-vectorize")))
#else
#define VELLORA_ROW_VECTORISE
#endif
// Sanitizer builds keep one variant: the loader runs a clone's chooser before the sanitizer's
// runtime is ready, and an instrumented chooser crashes the program at load.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELLORA_ROW_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VELLORA_ROW_SANITIZED 1
#endif
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(VELLORA_ROW_SANITIZED)
#if __has_attribute(target_clones)
#define VELLORA_ROW_CLONES __attribute__((target_clones("default", "avx2"))) VELLORA_ROW_VECTORISE
#endif
#endif
#ifndef VELLORA_ROW_CLONES
#define VELLORA_ROW_CLONES VELLORA_ROW_VECTORISE
#endif

// One YUV pixel: c = 298 (Y - 16) + 128, d = U - 128, e = V - 128; each channel the sum
// shifted right by 8 and held to 0 .. 255.
inline std::uint32_t PackYuvSums(int c, int redV, int greenUv, int blueU) {
  const int r = std::clamp((c + redV) >> 8, 0, 255);
  const int g = std::clamp((c + greenUv) >> 8, 0, 255);
  const int b = std::clamp((c + blueU) >> 8, 0, 255);
  return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

// Pixel pairs, each read as one 32-bit word (Y0, U, Y1, V or U, Y0, V, Y1 from the low byte
// up); a loop of plain integer arithmetic that the compiler vectorises.
template <bool kUyvy>
[[gnu::always_inline]] inline void ConvertPairs(const std::uint8_t* __restrict pairs, int count,
                                                std::uint32_t* __restrict out) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t word;
    std::memcpy(&word, pairs + 4 * i, 4);
    const int y0 = static_cast<int>(kUyvy ? (word >> 8) & 0xFF : word & 0xFF);
    const int u = static_cast<int>(kUyvy ? word & 0xFF : (word >> 8) & 0xFF);
    const int y1 = static_cast<int>(kUyvy ? word >> 24 : (word >> 16) & 0xFF);
    const int v = static_cast<int>(kUyvy ? (word >> 16) & 0xFF : word >> 24);
    const int d = u - 128, e = v - 128;
    const int redV = 409 * e, greenUv = -100 * d - 208 * e, blueU = 516 * d;
    out[2 * i] = PackYuvSums(298 * (y0 - 16) + 128, redV, greenUv, blueU);
    out[2 * i + 1] = PackYuvSums(298 * (y1 - 16) + 128, redV, greenUv, blueU);
  }
}

VELLORA_ROW_CLONES void ConvertUyvyPairsPlain(const std::uint8_t* pairs, int count, std::uint32_t* out) {
  ConvertPairs<true>(pairs, count, out);
}
VELLORA_ROW_CLONES void ConvertYuy2PairsPlain(const std::uint8_t* pairs, int count, std::uint32_t* out) {
  ConvertPairs<false>(pairs, count, out);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(VELLORA_ROW_SANITIZED)
#define VELLORA_YUV_AVX2 1
// Four pairs (eight pixels) a step with 16-bit multiply-adds: each pixel's luma sits next to
// its pair's V (or U) in 16-bit lanes, so that one multiply-add gives 298 (Y - 16) + 409 (V - 128)
// exactly; the saturating packs hold each channel to 0 .. 255, as the plain loop does.
__attribute__((target("avx2"))) inline __m256i ChannelOfSum(__m256i sum) {
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(128)), 8);
}

__attribute__((target("avx2"))) int ConvertPairsAvx2(const std::uint8_t* pairs, int count, std::uint32_t* out,
                                                     bool uyvy) {
  constexpr char Z = static_cast<char>(0x80);  // a zero byte
  // Per 128-bit lane (two pairs, four pixels): the bytes (Y, V) and (Y, U) of each pixel, as
  // 16-bit values.
  const __m256i lumaV = uyvy ? _mm256_setr_epi8(1, Z, 2, Z, 3, Z, 2, Z, 5, Z, 6, Z, 7, Z, 6, Z,  //
                                                9, Z, 10, Z, 11, Z, 10, Z, 13, Z, 14, Z, 15, Z, 14, Z)
                             : _mm256_setr_epi8(0, Z, 3, Z, 2, Z, 3, Z, 4, Z, 7, Z, 6, Z, 7, Z,  //
                                                8, Z, 11, Z, 10, Z, 11, Z, 12, Z, 15, Z, 14, Z, 15, Z);
  const __m256i lumaU = uyvy ? _mm256_setr_epi8(1, Z, 0, Z, 3, Z, 0, Z, 5, Z, 4, Z, 7, Z, 4, Z,  //
                                                9, Z, 8, Z, 11, Z, 8, Z, 13, Z, 12, Z, 15, Z, 12, Z)
                             : _mm256_setr_epi8(0, Z, 1, Z, 2, Z, 1, Z, 4, Z, 5, Z, 6, Z, 5, Z,  //
                                                8, Z, 9, Z, 10, Z, 9, Z, 12, Z, 13, Z, 14, Z, 13, Z);
  const __m256i offsets = _mm256_set1_epi32(128 << 16 | 16);
  const __m256i red = _mm256_set1_epi32(409 << 16 | 298);
  const __m256i blue = _mm256_set1_epi32(516 << 16 | 298);
  const __m256i greenU = _mm256_set1_epi32(static_cast<int>(0xFF9Cu << 16 | 298u));  // -100
  const __m256i greenV = _mm256_set1_epi32(static_cast<int>(0xFF30u << 16));          // -208
  const __m256i toPixels = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                            0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  int done = 0;
  for (; done + 4 <= count; done += 4) {
    const __m256i bytes =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + 4 * done)));
    // Both lanes hold the four pairs; the first lane takes pairs 0 and 1, the second 2 and 3.
    const __m256i yv = _mm256_sub_epi16(_mm256_shuffle_epi8(bytes, lumaV), offsets);
    const __m256i yu = _mm256_sub_epi16(_mm256_shuffle_epi8(bytes, lumaU), offsets);
    const __m256i r = ChannelOfSum(_mm256_madd_epi16(yv, red));
    const __m256i g = ChannelOfSum(_mm256_add_epi32(_mm256_madd_epi16(yu, greenU), _mm256_madd_epi16(yv, greenV)));
    const __m256i b = ChannelOfSum(_mm256_madd_epi16(yu, blue));
    // Per lane: B0..B3 G0..G3 R0..R3 and four zeros, then B, G, R, 0 for each pixel.
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(b, g), _mm256_packs_epi32(r, _mm256_setzero_si256()));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * done), _mm256_shuffle_epi8(packed, toPixels));
  }
  return done;
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}
#endif

void ConvertUyvyPairs(const std::uint8_t* pairs, int count, std::uint32_t* out) {
  int done = 0;
#ifdef VELLORA_YUV_AVX2
  if (HasAvx2()) done = ConvertPairsAvx2(pairs, count, out, true);
#endif
  ConvertUyvyPairsPlain(pairs + 4 * done, count - done, out + 2 * done);
}
void ConvertYuy2Pairs(const std::uint8_t* pairs, int count, std::uint32_t* out) {
  int done = 0;
#ifdef VELLORA_YUV_AVX2
  if (HasAvx2()) done = ConvertPairsAvx2(pairs, count, out, false);
#endif
  ConvertYuy2PairsPlain(pairs + 4 * done, count - done, out + 2 * done);
}

std::uint32_t YuvPixelToXrgb(const std::uint8_t* row, bool uyvy, int x) {
  const std::uint8_t* pair = row + (x / 2) * 4;
  const int luma = uyvy ? pair[(x & 1) ? 3 : 1] : pair[(x & 1) ? 2 : 0];
  const int d = (uyvy ? pair[0] : pair[1]) - 128, e = (uyvy ? pair[2] : pair[3]) - 128;
  return PackYuvSums(298 * (luma - 16) + 128, 409 * e, -100 * d - 208 * e, 516 * d);
}

// A lone pixel at either end (a span starting or ending inside a pair), whole pairs between.
void YuvRowToXrgb(const std::uint8_t* row, SurfaceFormat format, int first, int count, std::uint32_t* out) {
  const bool uyvy = format == SurfaceFormat::Uyvy;
  int x = first;
  const int end = first + count;
  if (x < end && (x & 1)) *out++ = YuvPixelToXrgb(row, uyvy, x++);
  const int pairs = (end - x) / 2;
  if (uyvy) {
    ConvertUyvyPairs(row + (x / 2) * 4, pairs, out);
  } else {
    ConvertYuy2Pairs(row + (x / 2) * 4, pairs, out);
  }
  x += 2 * pairs;
  out += 2 * pairs;
  if (x < end) *out = YuvPixelToXrgb(row, uyvy, x);
}

// 32-bit pixels without their top byte.
VELLORA_ROW_CLONES void MaskedRowToXrgb(const std::uint8_t* __restrict row, int count, std::uint32_t* __restrict out) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * i, 4);
    out[i] = pixel & 0x00FFFFFF;
  }
}

// 32-bit pixels with blue in the high byte of the colour: red and blue exchanged.
VELLORA_ROW_CLONES void SwappedRowToXrgb(const std::uint8_t* __restrict row, int count,
                                         std::uint32_t* __restrict out) {
  for (int i = 0; i < count; ++i) {
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * i, 4);
    out[i] = (pixel & 0x0000FF00) | (pixel & 0xFF) << 16 | ((pixel >> 16) & 0xFF);
  }
}

}  // namespace

DWORD ReadPixelValue(const std::uint8_t* row, SurfaceFormat format, int x) {
  switch (BytesPerPixel(format)) {
    case 4: return Load32(row + x * 4);
    case 3: {
      const std::uint8_t* p = row + x * 3;
      return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16;
    }
    case 2: return Load16(row + x * 2);
    case 1: return row[x];
    default: return 0;
  }
}

std::uint32_t PixelValueToXrgb(DWORD v, SurfaceFormat format) {
  switch (format) {
    case SurfaceFormat::Argb8888:
    case SurfaceFormat::Xrgb8888:
    case SurfaceFormat::Rgb888: return v & 0x00FFFFFF;
    case SurfaceFormat::Abgr8888:
    case SurfaceFormat::Xbgr8888:
    case SurfaceFormat::Bgr888: return Xrgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    case SurfaceFormat::Xrgb1555:
    case SurfaceFormat::Argb1555: return Xrgb(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
    case SurfaceFormat::Rgb565: return Xrgb(Widen5((v >> 11) & 31), Widen6((v >> 5) & 63), Widen5(v & 31));
    case SurfaceFormat::Bgr565: return Xrgb(Widen5(v & 31), Widen6((v >> 5) & 63), Widen5((v >> 11) & 31));
    case SurfaceFormat::Pal8: return Xrgb(((v >> 5) & 7) * 255 / 7, ((v >> 2) & 7) * 255 / 7, (v & 3) * 85);
    default: return 0;
  }
}

std::uint32_t YuvToXrgb(int y, int u, int v) {
  const int c = y - 16, d = u - 128, e = v - 128;
  return Xrgb(ClampByte((298 * c + 409 * e + 128) >> 8), ClampByte((298 * c - 100 * d - 208 * e + 128) >> 8),
              ClampByte((298 * c + 516 * d + 128) >> 8));
}

void RowToXrgb(const std::uint8_t* row, SurfaceFormat format, int first, int count, std::uint32_t* out) {
  switch (format) {
    case SurfaceFormat::Argb8888:
    case SurfaceFormat::Xrgb8888: MaskedRowToXrgb(row + first * 4, count, out); return;
    case SurfaceFormat::Abgr8888:
    case SurfaceFormat::Xbgr8888: SwappedRowToXrgb(row + first * 4, count, out); return;
    case SurfaceFormat::Uyvy:
    case SurfaceFormat::Yuy2: YuvRowToXrgb(row, format, first, count, out); return;
    default:
      for (int i = 0; i < count; ++i) out[i] = PixelValueToXrgb(ReadPixelValue(row, format, first + i), format);
      return;
  }
}

}  // namespace platform::ddraw
