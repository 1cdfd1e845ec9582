/*
 * Produces the endless path as chained legs: the position lives in x_ and y_, the direction
 * helpers draw the current position and then advance it, and the tours string those helpers
 * together. A step that answers false makes the running leg answer false, and the tour above it
 * returns to Run.
 */
#include "engine/auto_move.h"

#include <algorithm>

#include "engine/picture_sizing.h"

namespace engine {
namespace {

// The tours of one run: every position is drawn before the view advances; a position that a
// step of 2 would carry past an end stops at that end.
class CTour {
 public:
  // A picture smaller than the screen gives a negative last position; the max keeps the clamp's
  // bounds in order. A width of 800 on a screen of 1024 gives lastX_ -224 and x_ 0.
  CTour(const MoveArea& area, const MoveStep& step)
      : area_(area),
        step_(step),
        lastX_(area.pictureWidth - area.screenWidth),
        lastY_(area.pictureHeight - area.screenHeight),
        x_(std::clamp(area.startX, LONG{0}, std::max(lastX_, LONG{0}))),
        y_(std::clamp(area.startY, LONG{0}, std::max(lastY_, LONG{0}))) {}

  // True means that a run took place and has been ended by a step; false means that no step was
  // called.
  bool Run() {
    switch (area_.showMode) {
      case kModeWider:
        // Without room to move both legs would succeed without drawing, and the swing would loop
        // forever with no step to end it.
        if (lastX_ <= 0) return false;
        SwingSideways();
        return true;
      case kModeTaller:
        if (lastY_ <= 0) return false;
        SwingUpAndDown();
        return true;
      case kModeLarger:
        if (lastX_ <= 0 || lastY_ <= 0) return false;
        if (ReturnToOrigin()) {
          if (IsBandTour()) {
            BandTour();
          } else {
            RimTour();
          }
        }
        return true;
      default:
        return false;
    }
  }

 private:
  // Each answers false when a step ended the run.
  bool Draw() {
    switch (area_.showMode) {
      case kModeWider:
        return step_(MoveFrame{RECT{x_, 0, x_ + area_.screenWidth, area_.pictureHeight}, 0, area_.placementTop});
      case kModeTaller:
        return step_(MoveFrame{RECT{0, y_, area_.pictureWidth, y_ + area_.screenHeight}, area_.placementLeft, 0});
      default:
        return step_(MoveFrame{RECT{x_, y_, x_ + area_.screenWidth, y_ + area_.screenHeight}, 0, 0});
    }
  }
  // The target itself is not drawn here but as the first frame of the next leg. With xStep 2 and a
  // target of 5, a start at 0 draws 0, 2 and 4 and leaves x_ at 5.
  bool Right(LONG to) {
    while (x_ < to) {
      if (!Draw()) return false;
      x_ = std::min(x_ + area_.xStep, to);
    }
    return true;
  }
  bool Left(LONG to) {
    while (x_ > to) {
      if (!Draw()) return false;
      x_ = std::max(x_ - area_.xStep, to);
    }
    return true;
  }
  bool Down(LONG to) {
    while (y_ < to) {
      if (!Draw()) return false;
      ++y_;
    }
    return true;
  }
  bool Up(LONG to) {
    while (y_ > to) {
      if (!Draw()) return false;
      --y_;
    }
    return true;
  }

  void SwingSideways() {
    // A start at the left edge goes right; one from any other position goes left first.
    bool rightward = x_ == 0;
    while (rightward ? Right(lastX_) : Left(0)) rightward = !rightward;
  }
  void SwingUpAndDown() {
    bool downward = y_ == 0;
    while (downward ? Down(lastY_) : Up(0)) downward = !downward;
  }

  bool ReturnToOrigin() { return Left(0) && Up(0); }

  bool IsBandTour() const {
    // Exactly twice the screen is not enough: 2000 on a screen of 1000 takes the rim tour.
    return area_.pictureWidth > 2 * area_.screenWidth && area_.pictureHeight > 2 * area_.screenHeight;
  }
  bool Sweep(bool rightward) { return rightward ? Right(lastX_) : Left(0); }

  void BandTour() {
    bool rightward = true;
    for (;;) {
      LONG bandTop = 0;
      for (;;) {
        if (!Sweep(rightward)) return;
        // With a picture 2500 high and a screen of 1000, band 0 is followed by band 1000; there
        // 2500 is not above 3000, so the bottom band comes next.
        if (area_.pictureHeight > bandTop + 2 * area_.screenHeight) {
          if (!Down(bandTop + area_.screenHeight)) return;
          rightward = !rightward;
          bandTop += area_.screenHeight;
          continue;
        }
        rightward = !rightward;  // the bottom band goes the other way
        // The bottom band ends at the picture's edge and may overlap the one before: here it
        // starts at 1500, not 2000.
        if (!Down(lastY_) || !Sweep(rightward)) return;
        break;
      }
      if (!Up(0) || !Left(0)) return;
    }
  }

  void RimTour() {
    while (Right(lastX_) && Down(lastY_) && Left(0) && Up(0)) {
    }
  }

  const MoveArea& area_;
  const MoveStep& step_;
  // Declared before x_ and y_, whose initialisers read these limits.
  const LONG lastX_;
  const LONG lastY_;
  LONG x_;
  LONG y_;
};

}  // namespace

bool RunAutoMove(const MoveArea& area, const MoveStep& step) { return CTour(area, step).Run(); }

}  // namespace engine
