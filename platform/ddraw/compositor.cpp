#include "platform/ddraw/compositor.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/pixel_conversion.h"

namespace platform::ddraw {
namespace {

template <int Bytes>
inline DWORD LoadPixel(const std::uint8_t* p) {
  if constexpr (Bytes == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (Bytes == 3) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16;
  } else if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return *p;
  }
}

// Takes the overlay's pixel wherever the primary's pixel (masked to its colour bits) lies in
// [low, high].
template <int Bytes>
void SelectKeyed(const std::uint8_t* primary, int count, DWORD mask, DWORD low, DWORD high,
                 const std::uint32_t* overlay, std::uint32_t* out) {
  const DWORD span = high - low;
  auto select = [&](int i) {
    const DWORD value = LoadPixel<Bytes>(primary + i * Bytes) & mask;
    out[i] = value - low <= span ? overlay[i] : out[i];
  };
  // Blocks of fixed length, which the compiler vectorises.
  constexpr int kBlock = 16;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    for (int k = 0; k < kBlock; ++k) select(i + k);
  }
  for (; i < count; ++i) select(i);
}

void SelectKeyedRow(const SurfaceView& primary, int y, int left, int count, const OverlayPlacement& overlay,
                    const std::uint32_t* overlayPixels, std::uint32_t* out) {
  if (overlay.keyLow > overlay.keyHigh) return;
  const int bytes = BytesPerPixel(primary.format);
  const std::uint8_t* row = primary.bits + static_cast<long>(y) * primary.pitch + static_cast<long>(left) * bytes;
  const DWORD mask = ColourMask(primary.format);
  switch (bytes) {
    case 4: SelectKeyed<4>(row, count, mask, overlay.keyLow, overlay.keyHigh, overlayPixels, out); break;
    case 3: SelectKeyed<3>(row, count, mask, overlay.keyLow, overlay.keyHigh, overlayPixels, out); break;
    case 2: SelectKeyed<2>(row, count, mask, overlay.keyLow, overlay.keyHigh, overlayPixels, out); break;
    default: SelectKeyed<1>(row, count, mask, overlay.keyLow, overlay.keyHigh, overlayPixels, out); break;
  }
}

}  // namespace

void Compositor::Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area,
                         XrgbImage& out) {
  const int count = area.right - area.left;
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* outRow = out.pixels.data() + static_cast<std::size_t>(y) * out.width;
    const std::uint8_t* primaryRow = primary.bits + static_cast<long>(y) * primary.pitch;
    RowToXrgb(primaryRow, primary.format, area.left, count, outRow + area.left);
    if (!overlay || y < overlay->dest.top || y >= overlay->dest.bottom) continue;
    int left = std::max(area.left, overlay->dest.left);
    int right = std::min(area.right, overlay->dest.right);
    if (left < right) ComposeOverlayRow(primary, *overlay, y, left, right, outRow);
  }
}

void Compositor::ComposeOverlayRow(const SurfaceView& primary, const OverlayPlacement& overlay, int y, int left,
                                   int right, std::uint32_t* outRow) {
  const RECT& src = overlay.source;
  const RECT& dst = overlay.dest;
  const int count = right - left;
  const int sourceWidth = src.right - src.left, destWidth = dst.right - dst.left;
  const int sourceHeight = src.bottom - src.top, destHeight = dst.bottom - dst.top;
  const int sourceY = src.top + static_cast<int>(static_cast<long>(y - dst.top) * sourceHeight / destHeight);
  const std::uint8_t* sourceRow = overlay.surface.bits + static_cast<long>(sourceY) * overlay.surface.pitch;

  overlayPixels_.resize(count);
  if (sourceWidth == destWidth) {
    RowToXrgb(sourceRow, overlay.surface.format, src.left + (left - dst.left), count, overlayPixels_.data());
  } else {
    sourcePixels_.resize(sourceWidth);
    RowToXrgb(sourceRow, overlay.surface.format, src.left, sourceWidth, sourcePixels_.data());
    for (int i = 0; i < count; ++i) {
      long sx = static_cast<long>(left + i - dst.left) * sourceWidth / destWidth;
      overlayPixels_[i] = sourcePixels_[sx];
    }
  }

  if (!overlay.keyed) {
    std::copy(overlayPixels_.begin(), overlayPixels_.end(), outRow + left);
    return;
  }
  SelectKeyedRow(primary, y, left, count, overlay, overlayPixels_.data(), outRow + left);
}

}  // namespace platform::ddraw
