// Mode 3: a picture wider than the screen (not taller) is shown in a band and scrolls once
// from the left or from the right, with equal chances.
#include "settings/settings.h"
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
constexpr DWORD kFirst24BitFormat = 4;

RECT ColumnsFrom(const CWallpaper& w, LONG left) {
  return RECT{left, 0, left + static_cast<LONG>(w.screenWidth), static_cast<LONG>(w.pictureHeight)};
}

// Brings in the first view by a transition. chainFailed changes only after a transition has run,
// and it depends on FillWholeChain, not on the transition's own answer.
void Introduce(CWallpaper& w, LONG firstLeft, LONG y, bool& chainFailed) {
  if (!w.settings.transitionsOn) return;
  if (!ComposeOnDesktopColour(w, ColumnsFrom(w, firstLeft), 0, y)) return;
  RunTransition(w);
  chainFailed = !FillWholeChain(w);
}

// One scroll frame; false when it could not be drawn.
bool ShowColumns(CWallpaper& w, CScrollFrames& frames, LONG y, DWORD pause) {
  if (!frames.Show(ColumnsFrom(w, w.scrollX), 0, y)) return false;
  // The view is recorded only after a successful frame and its pause, so a failed frame leaves
  // visiblePart unchanged.
  Sleep(pause);
  w.visiblePart->left = w.scrollX;
  w.visiblePart->right = w.scrollX + static_cast<LONG>(w.screenWidth);
  return true;
}

}  // namespace

bool PresentWider(CWallpaper& w) {
  const DWORD sw = w.screenWidth, sh = w.screenHeight, pw = w.pictureWidth, ph = w.pictureHeight;
  const LONG y = static_cast<LONG>(CenteredOffset(sh, ph));
  // Must precede the draw below, which then follows the clock in whole seconds: pictures presented
  // within the same second get the same direction.
  crt::srand(static_cast<unsigned int>(crt::time(nullptr)));
  // Generator values 0 to 16383 give 0 to 3 and start from the left; 16384 and up give at least 4.
  const bool leftFirst = WiderDirection(crt::rand()) < kWiderLeftFirstBelow;

  *w.placement = RECT{0, y, static_cast<LONG>(pw), y + static_cast<LONG>(ph)};
  w.visiblePart->top = 0;
  w.visiblePart->bottom = static_cast<LONG>(ph);

  const LONG lastLeft = static_cast<LONG>(pw - sw);
  bool chainFailed = false;
  // Uses the same starting edge as the scroll below, so the first scroll frame continues from the
  // introduced picture.
  Introduce(w, leftFirst ? 0 : lastLeft, y, chainFailed);
  if (chainFailed) return false;

  CScrollFrames frames(w, true);
  const DWORD format = w.FormatIndex();
  const LONG step = static_cast<LONG>(ScrollStepX(format));
  DWORD pause = kScrollPause;
  if (!frames.HasChain()) {
    // Without a chain, formats 0 to 3 scroll in either direction with no added pause. From format
    // 4 on, a left-first picture stops at its first view, while a right-first one goes on to the
    // loop with the normal pause.
    if (format < kFirst24BitFormat) {
      pause = 0;
    } else if (leftFirst) {
      // Without a flip chain only the first view is shown.
      frames.Show(ColumnsFrom(w, 0), 0, y);
      return AbandonScroll(w);
    }
  }
  if (leftFirst) {
    // The end is exclusive: lastLeft 6 with a step of 2 shows 0, 2 and 4.
    for (w.scrollX = 0; w.scrollX < lastLeft; w.scrollX += step) {
      if (!ShowColumns(w, frames, y, pause)) return AbandonScroll(w);
      if (w.AbortRequested()) return true;
    }
  } else {
    // Zero is included here: lastLeft 6 with a step of 2 shows 6, 4, 2 and 0, while an odd 5 ends
    // at 1.
    for (w.scrollX = lastLeft; w.scrollX >= 0; w.scrollX -= step) {
      if (!ShowColumns(w, frames, y, pause)) return AbandonScroll(w);
      if (w.AbortRequested()) return true;
    }
  }
  return true;
}

}  // namespace transitions
