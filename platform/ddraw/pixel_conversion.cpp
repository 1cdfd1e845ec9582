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

void YuvRowToXrgb(const std::uint8_t* row, SurfaceFormat format, int first, int count, std::uint32_t* out) {
  const bool uyvy = format == SurfaceFormat::Uyvy;
  for (int i = 0; i < count; ++i) {
    int x = first + i;
    const std::uint8_t* pair = row + (x / 2) * 4;
    int u = uyvy ? pair[0] : pair[1];
    int v = uyvy ? pair[2] : pair[3];
    int y = uyvy ? pair[(x & 1) ? 3 : 1] : pair[(x & 1) ? 2 : 0];
    out[i] = YuvToXrgb(y, u, v);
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
    case SurfaceFormat::Pal8:
      return Xrgb(((v >> 5) & 7) * 255 / 7, ((v >> 2) & 7) * 255 / 7, (v & 3) * 85);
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
      const std::uint8_t* p = row + first * 4;
      for (int i = 0; i < count; ++i) out[i] = Load32(p + i * 4) & 0x00FFFFFF;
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
