// Mode 4: a picture wider and taller than the screen fills it from its top left corner and
// then travels once around its rim: right, down, left and up.
#include "settings/settings.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "transitions/placement.h"
#include "transitions/presenters.h"
#include "transitions/runner.h"
#include "transitions/scroll_frames.h"

namespace transitions {
namespace {

// Pauses in milliseconds, passed to Sleep after each frame.
constexpr DWORD kLegPause = 10;
constexpr DWORD kQuickRightLegPause = 1;
constexpr DWORD kFirst24BitFormat = 4;

enum class Leg { Right, Down, Left, Up };

RECT ViewAt(const CWallpaper& w, LONG left, LONG top) {
  return RECT{left, top, left + static_cast<LONG>(w.screenWidth), top + static_cast<LONG>(w.screenHeight)};
}

// Moves a screen-sized view around the picture's rim, one frame per step, with w.scrollX and
// w.scrollY as the loop counters. The picture must be at least as large as the screen both ways,
// because lastLeft_ and lastTop_ come from unsigned differences.
class CRimTour {
 public:
  explicit CRimTour(CWallpaper& w)
      : w_(w),
        frames_(w, false),
        lastLeft_(static_cast<LONG>(w.pictureWidth - w.screenWidth)),
        lastTop_(static_cast<LONG>(w.pictureHeight - w.screenHeight)),
        stepX_(static_cast<LONG>(ScrollStepX(w.FormatIndex()))) {}

  enum class Outcome { Completed, Aborted, Failed };

  Outcome Run() {
    // The order matters: each leg starts at the corner where the one before it ends. The first leg
    // that fails or is aborted ends the tour.
    for (Leg leg : {Leg::Right, Leg::Down, Leg::Left, Leg::Up}) {
      const Outcome outcome = RunLeg(leg);
      if (outcome != Outcome::Completed) return outcome;
    }
    return Outcome::Completed;
  }

 private:
  Outcome RunLeg(Leg leg) {
    switch (leg) {
      case Leg::Right:
        // Stops short of lastLeft_, because the Down leg draws that column itself. With lastLeft_
        // 5 and a step of 2 the views start at 0, 2 and 4, then Down continues at 5.
        for (w_.scrollX = 0; w_.scrollX < lastLeft_; w_.scrollX += stepX_) {
          const Outcome o = Frame(ViewAt(w_, w_.scrollX, 0), RightLegPause(), leg);
          if (o != Outcome::Completed) return o;
        }
        break;
      case Leg::Down:
        for (w_.scrollY = 0; w_.scrollY < lastTop_; ++w_.scrollY) {
          const Outcome o = Frame(ViewAt(w_, lastLeft_, w_.scrollY), kLegPause, leg);
          if (o != Outcome::Completed) return o;
        }
        break;
      case Leg::Left:
        // Counts down from the exact right edge, so an odd lastLeft_ of 5 gives 5, 3 and 1 with a
        // step of 2. The Up leg then uses column 0 whatever the last value was.
        for (w_.scrollX = lastLeft_; w_.scrollX >= 0; w_.scrollX -= stepX_) {
          const Outcome o = Frame(ViewAt(w_, w_.scrollX, lastTop_), kLegPause, leg);
          if (o != Outcome::Completed) return o;
        }
        break;
      case Leg::Up:
        // Row 0 is included, so a completed tour ends on the top left view it began with.
        for (w_.scrollY = lastTop_; w_.scrollY >= 0; --w_.scrollY) {
          const Outcome o = Frame(ViewAt(w_, 0, w_.scrollY), kLegPause, leg);
          if (o != Outcome::Completed) return o;
        }
        break;
    }
    return Outcome::Completed;
  }

  DWORD RightLegPause() const {
    return frames_.HasChain() && w_.FormatIndex() >= kFirst24BitFormat ? kQuickRightLegPause : kLegPause;
  }

  // Copy, flip, pause, store the view, then check for a stop.
  Outcome Frame(const RECT& view, DWORD pause, Leg leg) {
    // A frame that can't be shown returns before the pause and leaves the stored view as it was.
    if (!frames_.Show(view, 0, 0)) return Outcome::Failed;
    Sleep(pause);
    StoreView(leg);
    return w_.AbortRequested() ? Outcome::Aborted : Outcome::Completed;
  }

  // Writes only the axis the leg moves along; the other two edges keep their earlier values.
  void StoreView(Leg leg) {
    RECT& visible = *w_.visiblePart;
    if (leg == Leg::Right || leg == Leg::Left) {
      visible.left = w_.scrollX;
      visible.right = w_.scrollX + static_cast<LONG>(w_.screenWidth);
    } else {
      visible.top = w_.scrollY;
      visible.bottom = w_.scrollY + static_cast<LONG>(w_.screenHeight);
    }
  }

  CWallpaper& w_;
  CScrollFrames frames_;
  // Largest left edge that keeps the view inside the picture: 1600 columns on a 1024 screen give
  // 576.
  LONG lastLeft_;
  LONG lastTop_;
  LONG stepX_;
};

}  // namespace

bool PresentLarger(CWallpaper& w) {
  *w.placement = w.ScreenRect();
  *w.visiblePart = w.ScreenRect();
  w.scrollX = 0;
  w.scrollY = 0;
  // The transition brings in the same top left view the tour starts from. If the copy fails the
  // transition is skipped and the tour still runs.
  if (w.settings.transitionsOn && CWallpaper::Copy(w.screenBuffer, 0, 0, w.pictureSurface.get(), w.ScreenRect())) {
    RunTransition(w);
  }
  CRimTour tour(w);
  // An aborted tour counts as success, like a completed one; only a frame that could not be shown
  // takes the AbandonScroll path.
  if (tour.Run() == CRimTour::Outcome::Failed) return AbandonScroll(w);
  return true;
}

}  // namespace transitions
