#include "platform/ddraw/pixel_conversion.h"

#include <algorithm>
#include <cstring>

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

// Two passes per block of pixels: the samples of each pixel (its luma, its pair's chroma) are
// gathered, then converted by an arithmetic loop of fixed length that the compiler vectorises.
void YuvRowToXrgb(const std::uint8_t* row, SurfaceFormat format, int first, int count, std::uint32_t* out) {
  const bool uyvy = format == SurfaceFormat::Uyvy;
  const int lumaAt[2] = {uyvy ? 1 : 0, uyvy ? 3 : 2};
  const int uAt = uyvy ? 0 : 1, vAt = uyvy ? 2 : 3;
  constexpr int kBlock = 64;
  std::int32_t luma[kBlock] = {}, blueU[kBlock] = {}, redV[kBlock] = {};
  std::uint32_t converted[kBlock];
  for (int done = 0; done < count; done += kBlock) {
    const int n = std::min(kBlock, count - done);
    for (int i = 0; i < n; ++i) {
      const int x = first + done + i;
      const std::uint8_t* pair = row + (x / 2) * 4;
      luma[i] = pair[lumaAt[x & 1]];
      blueU[i] = pair[uAt];
      redV[i] = pair[vAt];
    }
    for (int i = 0; i < kBlock; ++i) {
      const int c = 298 * (luma[i] - 16) + 128, d = blueU[i] - 128, e = redV[i] - 128;
      const int r = std::clamp((c + 409 * e) >> 8, 0, 255);
      const int g = std::clamp((c - 100 * d - 208 * e) >> 8, 0, 255);
      const int b = std::clamp((c + 516 * d) >> 8, 0, 255);
      converted[i] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }
    std::memcpy(out + done, converted, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
  }
}

// 32-bit pixels without their top byte; blocks of fixed length so that the loop is vectorised.
void MaskedRowToXrgb(const std::uint8_t* row, int count, std::uint32_t* out) {
  std::memcpy(out, row, static_cast<std::size_t>(count) * 4);
  constexpr int kBlock = 16;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (int k = 0; k < kBlock; ++k) out[i + k] &= 0x00FFFFFF;
  }
  for (; i < count; ++i) out[i] &= 0x00FFFFFF;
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
    case SurfaceFormat::Xrgb8888: {
      MaskedRowToXrgb(row + first * 4, count, out);
      return;
    }
    case SurfaceFormat::Uyvy:
    case SurfaceFormat::Yuy2: YuvRowToXrgb(row, format, first, count, out); return;
    default:
      for (int i = 0; i < count; ++i) out[i] = PixelValueToXrgb(ReadPixelValue(row, format, first + i), format);
      return;
  }
}

}  // namespace platform::ddraw
