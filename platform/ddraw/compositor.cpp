#include "platform/ddraw/compositor.h"

#include <algorithm>

#include "platform/ddraw/pixel_conversion.h"

namespace platform::ddraw {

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
  const std::uint8_t* primaryRow = primary.bits + static_cast<long>(y) * primary.pitch;
  const DWORD mask = ColourMask(primary.format);
  for (int i = 0; i < count; ++i) {
    DWORD value = ReadPixelValue(primaryRow, primary.format, left + i) & mask;
    if (value >= overlay.keyLow && value <= overlay.keyHigh) outRow[left + i] = overlayPixels_[i];
  }
}

}  // namespace platform::ddraw
