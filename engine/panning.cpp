// One pan step of a picture larger than the screen: the visible window moves by (dx, dy)
// inside the picture, the new window is drawn into the back buffer and the overlay flips.
#include "display/picture_surface.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

namespace {

constexpr DWORD kLastUnalignedFormat = 5;  // above it horizontal positions are multiples of 4
constexpr DWORD kIdlePanPause = 20;

LONG Clamp(LONG value, LONG highest) {
  if (value < 0) return 0;
  if (value > highest) return highest;
  return value;
}

}  // namespace

LONG CWallpaper::PannedX(LONG from, LONG dx) const {
  LONG x = from + dx;
  if (FormatIndex() > kLastUnalignedFormat) x = x / 4 * 4;
  return Clamp(x, static_cast<LONG>(pictureWidth) - static_cast<LONG>(screenWidth));
}

LONG CWallpaper::PannedY(LONG from, LONG dy) const {
  return Clamp(from + dy, static_cast<LONG>(pictureHeight) - static_cast<LONG>(screenHeight));
}

// The surfaces are used under the display lock; the pauses are taken outside it.
bool CWallpaper::PanBy(LONG dx, LONG dy) {
  PanOutcome outcome = PanOutcome::Unchanged;
  if (dx != 0 || dy != 0) {
    CriticalSectionScope displayLock(DisplayLock());
    outcome = PanStep(dx, dy);
  }
  if (outcome == PanOutcome::Unchanged) Sleep(kIdlePanPause);
  return outcome != PanOutcome::Failed;
}

CWallpaper::PanOutcome CWallpaper::PanStep(LONG dx, LONG dy) {
  if (!pictureSurface) return PanOutcome::Failed;
  const LONG oldX = scrollX;
  const LONG oldY = scrollY;
  const LONG width = static_cast<LONG>(screenWidth);
  const LONG height = static_cast<LONG>(screenHeight);
  const LONG pw = static_cast<LONG>(pictureWidth);
  const LONG ph = static_cast<LONG>(pictureHeight);
  switch (showMode) {
    case engine::kModeLarger: {
      const LONG x = PannedX(oldX, dx);
      const LONG y = PannedY(oldY, dy);
      if (x == oldX && y == oldY) break;
      scrollX = x;
      scrollY = y;
      const RECT view{x, y, x + width, y + height};
      if (Copy(backBuffer, 0, 0, pictureSurface.get(), view) && Flip()) {
        *visiblePart = view;
        return PanOutcome::Moved;
      }
      scrollX = oldX;
      scrollY = oldY;
      return PanOutcome::Failed;
    }
    case engine::kModeWider: {
      const LONG x = PannedX(oldX, dx);
      if (x == oldX) break;
      scrollX = x;
      if (!Copy(backBuffer, 0, placement->top, pictureSurface.get(), RECT{x, 0, x + width, ph})) {
        scrollX = oldX;
        return PanOutcome::Failed;
      }
      if (!Flip()) {
        scrollX = oldX;
        ReleasePictureSurface();  // panning stops until the next picture is loaded
        return PanOutcome::Failed;
      }
      visiblePart->left = x;
      visiblePart->right = x + width;
      return PanOutcome::Moved;
    }
    case engine::kModeTaller: {
      const LONG y = PannedY(oldY, dy);
      if (y == oldY) break;
      scrollY = y;
      if (Copy(backBuffer, placement->left, 0, pictureSurface.get(), RECT{0, y, pw, y + height}) && Flip()) {
        visiblePart->top = y;
        visiblePart->bottom = y + height;
        return PanOutcome::Moved;
      }
      scrollY = oldY;
      return PanOutcome::Failed;
    }
    default:
      return PanOutcome::Moved;  // nothing to pan: no pause either
  }
  return PanOutcome::Unchanged;
}
