// Mode 2: a picture taller than the screen (not wider) is shown in a column and scrolls once
// from the bottom to the top (seven cases in eight) or from the top to the bottom.
#include "settings/settings.h"
#include "engine/picture_sizing.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/crt/crt.h"
#include "transitions/composition.h"
#include "transitions/placement.h"
#include "transitions/presenters.h"
#include "transitions/runner.h"
#include "transitions/scroll_frames.h"

namespace transitions {
namespace {

constexpr DWORD kScrollPause = 10;

RECT RowsFrom(const CWallpaper& w, LONG top) {
  return RECT{0, top, static_cast<LONG>(w.pictureWidth), top + static_cast<LONG>(w.screenHeight)};
}

void Introduce(CWallpaper& w, LONG firstTop, LONG x, bool& chainFailed) {
  if (!w.settings.transitionsOn) return;
  if (!ComposeOnDesktopColour(w, RowsFrom(w, firstTop), x, 0)) return;
  RunTransition(w);
  chainFailed = !FillWholeChain(w);
}

void StoreView(CWallpaper& w, LONG top) {
  w.visiblePart->top = top;
  w.visiblePart->bottom = top + static_cast<LONG>(w.screenHeight);
}

}  // namespace

bool PresentTaller(CWallpaper& w) {
  const DWORD sw = w.screenWidth, sh = w.screenHeight, pw = w.pictureWidth, ph = w.pictureHeight;
  const bool topFirst = TallerDirection(crt::rand()) > kTallerTopFirstAbove;
  DWORD column = CenteredOffset(sw, pw);
  if (w.settings.position == engine::kPositionAuto) column = TallerAutoX(crt::rand(), sw, pw);
  const LONG x = static_cast<LONG>(MakeEven(column));

  *w.placement = RECT{x, 0, x + static_cast<LONG>(pw), static_cast<LONG>(sh)};
  w.visiblePart->left = 0;
  w.visiblePart->right = static_cast<LONG>(pw);

  const LONG lastTop = static_cast<LONG>(ph - sh);
  bool chainFailed = false;
  Introduce(w, topFirst ? 0 : lastTop, x, chainFailed);
  if (chainFailed) return false;

  CScrollFrames frames(w, true);
  if (!frames.HasChain()) {
    // Without a flip chain only the first view is shown.
    frames.Show(RowsFrom(w, topFirst ? 0 : lastTop), x, 0);
    return AbandonScroll(w);
  }
  if (topFirst) {
    for (w.scrollY = 0; w.scrollY < lastTop; ++w.scrollY) {
      if (!frames.Show(RowsFrom(w, w.scrollY), x, 0)) return AbandonScroll(w);
      StoreView(w, w.scrollY);
      if (w.AbortRequested()) return true;
      Sleep(kScrollPause);
    }
  } else {
    for (w.scrollY = lastTop; w.scrollY >= 0; --w.scrollY) {
      if (!frames.Show(RowsFrom(w, w.scrollY), x, 0)) return AbandonScroll(w);
      StoreView(w, w.scrollY);
      Sleep(kScrollPause);
      if (w.AbortRequested()) return true;
    }
  }
  return true;
}

}  // namespace transitions
