// Modes 1 and 5: a picture that fits the screen is placed by "Position", composed on the
// desktop colour in the screen buffer and brought in by a transition or at once.
#include "settings/settings.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper.h"
#include "platform/crt/crt.h"
#include "transitions/composition.h"
#include "transitions/placement.h"
#include "transitions/presenters.h"
#include "transitions/runner.h"

namespace transitions {
namespace {

void PlaceFittingPicture(CWallpaper& w, int position) {
  const DWORD sw = w.screenWidth, sh = w.screenHeight, pw = w.pictureWidth, ph = w.pictureHeight;
  if (position == engine::kPositionTile || position == engine::kPositionStretch) {
    *w.placement = w.ScreenRect();
    *w.visiblePart = w.ScreenRect();
    return;
  }
  DWORD x = CenteredOffset(sw, pw);
  DWORD y = CenteredOffset(sh, ph);
  if (position == engine::kPositionAuto) {
    x = AutoFittingX(crt::rand(), sw, pw, w.FormatIndex());
    y = AutoFittingY(crt::rand(), sh, ph);
  }
  *w.placement = RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + pw), static_cast<LONG>(y + ph)};
  *w.visiblePart = RECT{0, 0, static_cast<LONG>(pw), static_cast<LONG>(ph)};
}

// The picture repeated from the top left corner; the last row and column are cut.
bool TileScreenBuffer(CWallpaper& w) {
  const DWORD sw = w.screenWidth, sh = w.screenHeight, pw = w.pictureWidth, ph = w.pictureHeight;
  for (DWORD y = 0; y < sh; y += ph) {
    const DWORD rowHeight = y + ph > sh ? sh - y : ph;
    DWORD x = 0;
    for (; x < sw - pw; x += pw) {
      const RECT whole{0, 0, static_cast<LONG>(pw), static_cast<LONG>(rowHeight)};
      if (!CWallpaper::Copy(w.screenBuffer, static_cast<LONG>(x), static_cast<LONG>(y), w.pictureSurface.get(), whole)) {
        return false;
      }
    }
    const RECT remainder{0, 0, static_cast<LONG>(sw - x), static_cast<LONG>(rowHeight)};
    if (!CWallpaper::Copy(w.screenBuffer, static_cast<LONG>(x), static_cast<LONG>(y), w.pictureSurface.get(), remainder)) {
      return false;
    }
  }
  return true;
}

void StretchOverScreenBuffer(CWallpaper& w) {
  w.screenBuffer->Blt(0, 0, static_cast<LONG>(w.screenWidth), static_cast<LONG>(w.screenHeight), w.pictureSurface.get(), 0,
                      0, static_cast<LONG>(w.pictureWidth), static_cast<LONG>(w.pictureHeight), DDBLT_WAIT, nullptr);
}

bool ComposeFittingPicture(CWallpaper& w, int position) {
  if (!w.screenBuffer || !w.pictureSurface || !w.screenBuffer->Fill(w.DesktopColour())) return false;
  switch (position) {
    case engine::kPositionTile:
      return TileScreenBuffer(w);
    case engine::kPositionStretch:
      StretchOverScreenBuffer(w);
      return true;
    default: {
      const RECT whole{0, 0, static_cast<LONG>(w.pictureWidth), static_cast<LONG>(w.pictureHeight)};
      return CWallpaper::Copy(w.screenBuffer, w.placement->left, w.placement->top, w.pictureSurface.get(), whole);
    }
  }
}

// Without a transition the composed screen goes up in one frame.
bool ShowScreenBufferAtOnce(CWallpaper& w) {
  if (w.BackBufferCount() == 0) return CWallpaper::Copy(w.overlay, 0, 0, w.screenBuffer, w.ScreenRect());
  return CWallpaper::Copy(w.backBuffer, 0, 0, w.screenBuffer, w.ScreenRect()) && w.Flip();
}

// A position outside the known ones is placed like "Center", and so is "Fill": its picture is
// the screen's size.
int KnownPosition(int position) {
  return position >= engine::kPositionAuto && position <= engine::kPositionStretch ? position
                                                                                     : engine::kPositionCenter;
}

}  // namespace

bool PresentFitting(CWallpaper& w, int /*represent*/) {
  const int position = KnownPosition(w.settings.position);
  PlaceFittingPicture(w, position);
  bool shown = false;
  if (ComposeFittingPicture(w, position)) {
    if (w.settings.transitionsOn) {
      w.ReleasePictureSurface();
      shown = RunTransition(w);
    } else {
      shown = ShowScreenBufferAtOnce(w);
    }
  }
  w.ReleasePictureSurface();
  // Every buffer of the chain gets the complete picture; whatever the screen buffer holds
  // is shown even when the composition failed.
  if (FillChainFromScreenBuffer(w) > 0) shown = true;
  return shown;
}

}  // namespace transitions
