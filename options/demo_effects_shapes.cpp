// Clock, rings, crosses and zoom of the preview.
#include <algorithm>
#include <cmath>

#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"

namespace demo_effects {
namespace {

// The ring and clock sweeps run from -pi/4 to 7 pi/4, which is one full turn.
constexpr double kQuarterPi = 0.7853981634;
constexpr double kSevenQuarterPi = 5.4977871438;
constexpr float kPi = 3.1415926536f;

// The g x g square whose top-left corner lies at (x, y), clamped into the picture; false when it
// is off the picture.
bool SquareOnPicture(int x, int y, int g, int w, int h, RECT& square) {
  // A square that only touches an edge still counts as on the picture and is pushed inside: at w =
  // 640 and g = 4, x = 638 becomes 636.
  if (x + g < 0 || x > w || y + g < 0 || y > h) return false;
  // The inner max keeps the upper bound at 0 or more when the square is larger than the picture,
  // because std::clamp needs ordered bounds.
  x = std::clamp(x, 0, std::max(0, w - g));
  y = std::clamp(y, 0, std::max(0, h - g));
  square = RECT{x, y, x + g, y + g};
  return true;
}

// Squares of side g on a circle of radius r round the centre, from N into `target` in place.
void DrawRing(CDemoTransition& runner, CNativeSurface& target, int r, int v, int g) {
  const int w = runner.Width(), h = runner.Height();
  // Both divisions together give step = sqrt(v) / r, so neighbouring squares lie sqrt(v) pixels
  // apart along the arc: r = 100 and v = 4 give 0.02 radians, or 2 pixels. v must be at least 1,
  // since 0 would make the step 0 and the loop endless.
  const float m = static_cast<float>(r) * kPi / std::sqrt(static_cast<float>(v));
  const float step = kPi / m;
  for (float theta = static_cast<float>(-kQuarterPi); theta < static_cast<float>(kSevenQuarterPi); theta += step) {
    const int x = static_cast<int>(std::cos(theta) * static_cast<float>(r) + static_cast<float>(w / 2));
    const int y = static_cast<int>(std::sin(theta) * static_cast<float>(r) + static_cast<float>(h / 2));
    RECT square{};
    if (SquareOnPicture(x, y, g, w, h, square)) {
      target.BltFast(square.left, square.top, &runner.NextPicture(), square.left, square.top, square.right,
                     square.bottom, DDBLTFAST_WAIT);
    }
  }
}

// The ring walk from the centre outward: every ring grows the radius by v; every tenth ring the
// squares grow by one and v takes the old side.
struct RingWalk {
  // The side g is v + 1 from the start and after every growth, so squares of successive rings
  // overlap.
  int r = 1;
  int v = 1;
  int g = 2;
  int n = 0;
  void NextRing() {
    // The first ten calls end with v = 2 and g = 3, the next ten with v = 3 and g = 4. v has to be
    // set before g grows.
    if (++n == 10) {
      n = 0;
      v = g;
      g = g + 1;
    }
  }
};

// The four corners of "Cross In" and "Cross Out" after i steps.
struct CrossCornerSizes {
  int ix = 0, iy = 0, xr = 0, yb = 0;
};
// Answers the inner edges of the four corners: ix and iy grow from 0 to the centre while xr and yb
// fall to it from the far edges. For 640 x 480 and i = 320 that is ix = 160, iy = 120, xr = 480,
// yb = 360.
CrossCornerSizes CrossSizes(CDemoTransition& runner, int i) {
  const int w = runner.Width(), h = runner.Height();
  const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
  // Both factors divide by the width because i counts up to the width, so the two directions reach
  // the centre together at i = w.
  const float kx = hw * (1.0f / static_cast<float>(w)), ky = hh * (1.0f / static_cast<float>(w));
  const float ax = static_cast<float>(i) * kx, ay = static_cast<float>(i) * ky;
  CrossCornerSizes sizes;
  // The limits keep rounding and odd sizes from carrying an edge past the centre.
  sizes.ix = std::min(static_cast<int>(ax), w / 2);
  sizes.iy = std::min(static_cast<int>(ay), h / 2);
  sizes.xr = std::max(static_cast<int>(static_cast<float>(w) - ax), w / 2);
  sizes.yb = std::max(static_cast<int>(static_cast<float>(h) - ay), h / 2);
  return sizes;
}

// Shared loop of the two cross effects, which differ only in how `draw` fills the corners. A width
// of 0 never enters the loop, so CrossSizes does not divide by it. A run broken off by EndFrame
// ends with FinalCopy just like a complete one.
template <typename DrawCorners>
bool CrossEffect(CDemoTransition& runner, DrawCorners draw) {
  return RunEffectBody(runner, [&] {
    for (int i = 1; i <= runner.Width(); i += runner.Step()) {
      draw(CrossSizes(runner, i));
      if (!EndFrame(runner, 3)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

}  // namespace

// A hand of squares reaching from the centre past the corners turns clockwise in half-degree
// steps, starting towards the upper right because y grows downwards. Each position copies the new
// picture in place, so the swept area stays uncovered.
bool ClockPointer(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    const float reach = std::sqrt(static_cast<float>(w * w + h * h)) * 0.5f;
    const int cx = w / 2, cy = h / 2;
    for (double theta = -kQuarterPi; theta <= kSevenQuarterPi; theta += 0.00872664626) {
      const double c = std::cos(theta), s = std::sin(theta);
      int d = 0, v = 1, n = 0;
      for (;;) {
        d += v;
        // The side grows by the arc of one degree at distance d, twice the turn between two hands,
        // so no gaps open further out. At d = 300 the side is 9 and the next stride 6.
        const int g = static_cast<int>(d * 0.01745329252 + 4.0);
        const int x = static_cast<int>(c * d + cx), y = static_cast<int>(s * d + cy);
        RECT square{};
        if (SquareOnPicture(x, y, g, w, h, square)) CopyNewInPlace(runner, square);
        // Tested after the copy and against d - g, so the hand runs beyond half the diagonal and
        // the corners are covered too.
        if (static_cast<float>(d - g) > reach) break;
        // The stride grows by one pixel every 20 squares: d is 20 after the first 20 and 60 after
        // 40.
        if (++n == 20) {
          n = 0;
          ++v;
        }
      }
      if (runner.FrameShown(2)) {
        Sleep(2);
        runner.ShowFrame();
      }
      // Checked at every angle, whether or not this one showed a frame.
      if (runner.StopRequested()) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool CycleZoomOut(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    // The rings gather in this copy of the old picture, and the whole copy goes to the shown
    // buffer after each ring.
    std::unique_ptr<CNativeSurface> rings = MakeOldPictureCopy(runner, kVideoMemoryCaps);
    if (!rings) return EffectEnd::FinalCopy;
    const int w = runner.Width(), h = runner.Height();
    // Half the diagonal, the distance from the centre to a corner: 400 for 640 x 480.
    const int reach = static_cast<int>(std::sqrt(static_cast<double>(w * w + h * h))) / 2;
    for (RingWalk walk; walk.r < reach; walk.r += walk.v) {
      // Growth takes effect within the same pass: the tenth ring has radius 10, is drawn with v =
      // 2 and g = 3, and the next radius is 12.
      walk.NextRing();
      DrawRing(runner, *rings, walk.r, walk.v, walk.g);
      CopyFrom(runner, *rings, RECT{0, 0, w, h}, 0, 0);
      if (runner.FrameShown(5)) {
        Sleep(5);
        runner.ShowFrame();
      }
      if (runner.StopRequested()) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool CycleZoomIn(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    std::unique_ptr<CNativeSurface> rings = MakeOldPictureCopy(runner, kVideoMemoryCaps);
    if (!rings) return EffectEnd::FinalCopy;
    const int w = runner.Width(), h = runner.Height();
    const int reach = static_cast<int>(std::sqrt(static_cast<double>(w * w + h * h)) * 0.5);
    RingWalk walk;
    // Walks outward without drawing, only to learn the v and g that belong to the outermost ring.
    // A reach of 400 gives v = 9 and g = 10.
    for (; walk.r < reach; walk.r += walk.v) walk.NextRing();
    int v = walk.v, g = walk.g, n = 0;
    // The radius shrinks by v, which itself shrinks every tenth ring; it never stops short of 1.
    for (int r = reach; r > 0; r -= std::max(v, 1)) {
      if (++n == 10) {
        n = 0;
        // Undoes one growth step of RingWalk and keeps g at v + 1: from 9 and 10 to 8 and 9.
        g = v;
        v = v - 1;
      }
      DrawRing(runner, *rings, r, std::max(v, 1), g);
      if (runner.FrameShown(5)) {
        Sleep(5);
        runner.ShowFrame();
      }
      if (runner.StopRequested()) break;
      // Copied after the frame is shown, so a ring reaches the shown buffer one pass after it was
      // drawn.
      CopyFrom(runner, *rings, RECT{0, 0, w, h}, 0, 0);
    }
    return EffectEnd::FinalCopy;
  });
}

bool CrossIn(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height(), hw = w / 2, hh = h / 2;
  return CrossEffect(runner, [&](const CrossCornerSizes& c) {
    // Each corner receives the part of its quarter that lies next to the centre, so the quarters
    // slide in diagonally from the corners. With xr = 480 at w = 640, source columns 320 to 480
    // land at 480 to 640.
    CopyNew(runner, RECT{hw - c.ix, hh - c.iy, hw, hh}, 0, 0);
    CopyNew(runner, RECT{hw - c.ix, hh, hw, h + hh - c.yb}, 0, c.yb);
    CopyNew(runner, RECT{hw, hh - c.iy, w + hw - c.xr, hh}, c.xr, 0);
    CopyNew(runner, RECT{hw, hh, w + hw - c.xr, h + hh - c.yb}, c.xr, c.yb);
  });
}

bool CrossCorners(CDemoTransition& runner) {
  const int w = runner.Width(), h = runner.Height();
  return CrossEffect(runner, [&](const CrossCornerSizes& c) {
    // Nothing moves here: the corners uncover the new picture where it belongs, and the old one
    // remains as a narrowing cross.
    CopyNewInPlace(runner, RECT{0, 0, c.ix, c.iy});
    CopyNewInPlace(runner, RECT{0, c.yb, c.ix, h});
    CopyNewInPlace(runner, RECT{c.xr, 0, w, c.iy});
    CopyNewInPlace(runner, RECT{c.xr, c.yb, w, h});
  });
}

// Eight strips move out from the two centre lines, 56 frames.
bool CrossStripes(CDemoTransition& runner) {
  constexpr int kFrames = 56;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
    // A 55th of the half size plus one pixel, so the strips reach the edges before the last frame:
    // at w = 640, bx is about 6.8 and the left edge is reached at k = 47. The limits below hold
    // them there.
    const float bx = hw * 0.0181818176f + 1.0f, by = hh * 0.0181818176f + 1.0f;
    auto trunc = [](float value) { return static_cast<int>(value); };
    for (int k = 0; k < kFrames; ++k) {
      const float a = static_cast<float>(k - 1) * by, b = static_cast<float>(k) * by, c = static_cast<float>(k) * bx;
      const int yT = std::max(0, trunc(hh - b));
      // Strips are two steps thick and move one step a frame, so each overlaps the one before.
      const int yB = std::min(h, trunc(static_cast<float>(yT) + 2 * by));
      // The inner end draws back as k grows, and the minimum of 1 keeps the rectangle from
      // becoming empty.
      const int xR = std::max(1, trunc(hw - a));
      CopyNewInPlace(runner, RECT{0, yT, xR, yB});
      const int yT2 = std::min(h - 1, trunc(b + hh));
      const int yB2 = std::min(h, trunc(static_cast<float>(yT2) + 2 * by));
      CopyNewInPlace(runner, RECT{0, yT2, xR, yB2});
      const int xL = std::min(w - 1, trunc(b + hw));
      CopyNewInPlace(runner, RECT{xL, yT2, w, yB2});
      const int yT3 = std::max(0, trunc(hh - b + 2));
      const int yB3 = trunc(static_cast<float>(yT3) + 2 * by);
      CopyNewInPlace(runner, RECT{xL, yT3, w, yB3});
      const int xT = std::max(0, trunc(hw - c));
      const int xR4 = trunc(static_cast<float>(xT) + 2 * bx);
      const int yB4 = std::max(1, trunc(hh - a));
      CopyNewInPlace(runner, RECT{xT, 0, xR4, yB4});
      const int xL5 = std::min(w - 1, trunc(c + hw));
      const int xR5 = std::min(w, trunc(static_cast<float>(xL5) + 2 * bx));
      CopyNewInPlace(runner, RECT{xL5, 0, xR5, yB4});
      const int yT6 = std::min(h - 1, trunc(hh + b));
      CopyNewInPlace(runner, RECT{xL5, yT6, xR5, h});
      CopyNewInPlace(runner, RECT{xT, yT6, xR4, h});
      if (!EndFrame(runner, 13)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool ZoomIn(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height(), half = w / 2;
    const double ratio = static_cast<double>(h) / static_cast<double>(w);
    for (int c = 1; c < half; c += runner.Step()) {
      // The height follows the width through `ratio`, so the picture grows from the centre
      // undistorted: at 640 x 480, c = 160 gives 160, 120, 480, 360. c stays below half, so the
      // loop itself never draws the full size.
      const RECT to{half - c, static_cast<int>(ratio * (half - c)), half + c, static_cast<int>(ratio * (half + c))};
      StretchFrom(runner, runner.NextPicture(), RECT{0, 0, w, h}, to);
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

}  // namespace demo_effects
