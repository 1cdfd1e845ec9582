// Shutters and intercross of the preview.
#include <algorithm>
#include <cmath>

#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"

namespace demo_effects {

// Frame i copies columns i, i + 40, i + 80 and so on, so 40 frames cover each column once. kSlats
// is both the spacing and the number of frames; a width of 640 shows 16 slats.
bool VerticalShutter(CDemoTransition& runner) {
  constexpr int kSlats = 40;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int i = 0; i < kSlats; ++i) {
      for (int x = i; x < w; x += kSlats) CopyNewInPlace(runner, RECT{x, 0, std::min(w, x + 1), h});
      if (!EndFrame(runner, 20)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

// The same scheme with rows, 20 apart over 20 frames. Source and destination are the same
// rectangle, so StretchFrom does not scale.
bool HorizontalShutter(CDemoTransition& runner) {
  constexpr int kSlats = 20;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int i = 0; i < kSlats; ++i) {
      for (int y = i; y < h; y += kSlats) {
        const RECT row{0, y, w, y + 1};
        StretchFrom(runner, runner.NextPicture(), row, row);
      }
      if (!EndFrame(runner, 20)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

// 18 vertical stripes of W/16 pixels: even ones slide down from the top, odd ones up from the
// bottom, onto black.
bool VerticalIntercross(CDemoTransition& runner) {
  constexpr int kStripes = 18;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    runner.Shown().Fill(0);
    for (int k = 0; k < h; k += runner.Step()) {
      int left = 0;
      for (int j = 0; j < kStripes; ++j) {
        // Each edge is rounded down before the next is added, so 16 stripes may fall short of the
        // width. At w = 650 they are 40 wide and end at 640; the 17th covers the last 10 columns.
        const int next = static_cast<int>(std::floor(left + w * 0.0625));
        const int right = std::min(w, next);
        // Stripes that start at or beyond the right edge are skipped.
        if (right > left) {
          // The bottom k rows appear at the top, so the stripe enters with its lower end first.
          if (j % 2 == 0 && k >= 1) CopyNew(runner, RECT{left, h - k, right, h}, left, 0);
          if (j % 2 == 1 && k > 0) CopyNew(runner, RECT{left, 0, right, std::min(h, k)}, left, h - k);
        }
        left = next;
      }
      if (!EndFrame(runner, 5)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

// 14 horizontal stripes of H/12 pixels: even ones slide in from the left, odd ones from the
// right, onto black.
bool HorizontalIntercross(CDemoTransition& runner) {
  constexpr int kStripes = 14;
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    // Without the black ground the effect ends before any frame and asks for no final copy.
    if (!runner.Shown().Fill(0)) return EffectEnd::NoFinalCopy;
    for (int k = 0; k < w; k += runner.Step()) {
      int top = 0;
      for (int j = 0; j < kStripes; ++j) {
        const double edge = top + h * 0.08333333333333333;
        // Limits the stripe to the picture, while `top` moves on by the unlimited edge; later
        // stripes then have no height and are skipped.
        const int bottom = std::min(h, static_cast<int>(edge));
        if (k >= 1 && bottom - top >= 1) {
          if (j % 2 == 0) {
            CopyNew(runner, RECT{w - k, top, w, bottom}, 0, top);
          } else {
            CopyNew(runner, RECT{0, top, k, bottom}, w - k, top);
          }
        }
        top = static_cast<int>(edge);
      }
      if (!EndFrame(runner, 5)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

}  // namespace demo_effects
