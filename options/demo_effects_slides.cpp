// Slides, screens, pulls and moves of the preview: whole strips of the pictures copied a step
// further each frame.
#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"

namespace demo_effects {

// Creates a surface of the runner's size and fills it with what the shown buffer holds at that
// moment, so it has to be called before the effect draws there. The caller owns the result, which
// is null when no surface could be made.
std::unique_ptr<CNativeSurface> MakeOldPictureCopy(CDemoTransition& runner, DWORD caps, DWORD fallbackCaps) {
  constexpr DWORD kDescFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  IDirectDraw7* directDraw = runner.Device().Interface();
  auto copy = std::make_unique<CNativeSurface>(directDraw, runner.Width(), runner.Height(), caps, kDescFlags);
  // The second try is made only when fallbackCaps is not 0.
  if (copy->Failed() && fallbackCaps != 0) {
    copy = std::make_unique<CNativeSurface>(directDraw, runner.Width(), runner.Height(), fallbackCaps, kDescFlags);
  }
  if (copy->Failed()) return nullptr;
  copy->BltFast(0, 0, &runner.Shown(), 0, 0, runner.Width(), runner.Height(), DDBLTFAST_WAIT);
  return copy;
}

namespace {

// The effects with an old-picture copy end at once, without touching the shown buffer, when
// neither video nor system memory holds one.
template <typename Frames>
bool WithOldPictureCopy(CDemoTransition& runner, Frames frames) {
  // `frames` returns nothing, so an effect that stops early only leaves its own loop and still
  // ends with FinalCopy.
  return RunEffectBody(runner, [&runner, &frames] {
    std::unique_ptr<CNativeSurface> old = MakeOldPictureCopy(runner, kVideoMemoryCaps, kSystemMemoryCaps);
    if (!old) return EffectEnd::NoFinalCopy;
    frames(*old);
    return EffectEnd::FinalCopy;
  });
}

}  // namespace

bool SlidingFromRight(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    // `a` is the left edge of the incoming picture. At w = 640 and a = 600, its first 40 columns
    // fill 600 to 640. The loop ends before a = 0, so it never draws the whole picture.
    for (int a = w - 1; a > 0; a -= runner.Step()) {
      CopyNew(runner, RECT{0, 0, w - a, h}, a, 0);
      if (!EndFrame(runner, 2)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool SlidingFromTop(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int b = 1; b < h; b += runner.Step()) {
      // The lowest b rows go to the top, so the new picture comes down with its bottom edge first.
      CopyNew(runner, RECT{0, h - b, w, h}, 0, 0);
      if (!EndFrame(runner, 2)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool SlidingFromBottom(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int b = 1; b < h; b += runner.Step()) {
      // The top b rows go to the bottom edge, so the new picture rises with its top edge first.
      CopyNew(runner, RECT{0, 0, w, b}, 0, h - b);
      if (!EndFrame(runner, 2)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool CloseScreen(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height(), half = w / 2;
    for (int k = 0; k < half; k += runner.Step()) {
      // At k = 0 the rectangles would be empty, so the first frame shows the old picture alone.
      if (k > 0) {
        // The halves enter from the sides with their centre edges leading: at w = 640 and k = 100,
        // columns 220 to 320 go to 0 and 321 to 421 go to 540. As k stays below half, the right
        // source never passes the picture's edge.
        CopyNew(runner, RECT{half - k, 0, half, h}, 0, 0);
        CopyNew(runner, RECT{half + 1, 0, half + 1 + k, h}, w - k, 0);
      }
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool OpenScreen(CDemoTransition& runner) {
  return WithOldPictureCopy(runner, [&runner](CNativeSurface& old) {
    const int w = runner.Width(), h = runner.Height(), half = w / 2;
    for (int k = 0; k < half; k += runner.Step()) {
      // The old halves are taken from the untouched copy each frame, because the shown buffer
      // already holds shifted pieces and parts of the new picture.
      CopyFrom(runner, old, RECT{k, 0, half, h}, 0, 0);
      // The right half always ends at the right edge. For an even width nothing of it is left at k
      // = half - 1, and the empty rectangle is skipped.
      if (half + 1 != w - k) CopyFrom(runner, old, RECT{half + 1, 0, w - k, h}, half + k + 1, 0);
      if (k > 0) CopyNewInPlace(runner, RECT{half - k, 0, half + k, h});
      if (!EndFrame(runner, 10)) break;
    }
  });
}

bool PullLeft(CDemoTransition& runner) {
  // Both pictures move as one strip, the new one joined to the right of the old. Reading from the
  // copy makes k the whole shift, not an addition to the last frame's: at k = 100 the old picture
  // has moved exactly 100 columns.
  return WithOldPictureCopy(runner, [&runner](CNativeSurface& old) {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < w; k += runner.Step()) {
      CopyFrom(runner, old, RECT{k, 0, w, h}, 0, 0);
      if (k > 0) CopyNew(runner, RECT{0, 0, k, h}, w - k, 0);
      if (!EndFrame(runner, 10)) break;
    }
  });
}

bool PullRight(CDemoTransition& runner) {
  return WithOldPictureCopy(runner, [&runner](CNativeSurface& old) {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < w; k += runner.Step()) {
      CopyFrom(runner, old, RECT{0, 0, w - k, h}, k, 0);
      // The last k columns of the new picture enter on the left, so its right edge stays joined to
      // the old picture's left edge.
      if (k > 0) CopyNew(runner, RECT{w - k, 0, w, h}, 0, 0);
      if (!EndFrame(runner, 5)) break;
    }
  });
}

bool PullUp(CDemoTransition& runner) {
  return WithOldPictureCopy(runner, [&runner](CNativeSurface& old) {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < h; k += runner.Step()) {
      CopyFrom(runner, old, RECT{0, k, w, h}, 0, 0);
      // The top k rows of the new picture follow directly below the old one.
      if (k > 0) CopyNew(runner, RECT{0, 0, w, k}, 0, h - k);
      if (!EndFrame(runner, 5)) break;
    }
  });
}

bool PullDown(CDemoTransition& runner) {
  return WithOldPictureCopy(runner, [&runner](CNativeSurface& old) {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < h; k += runner.Step()) {
      CopyFrom(runner, old, RECT{0, 0, w, h - k}, 0, k);
      // The lowest k rows of the new picture enter above the old one.
      if (k > 0) CopyNew(runner, RECT{0, h - k, w, h}, 0, 0);
      if (!EndFrame(runner, 5)) break;
    }
  });
}

// In the Move effects the shown buffer is shifted within itself, so what earlier frames already
// shifted moves again: the old picture leaves faster and faster.

bool MoveLeft(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < w; k += runner.Step()) {
      // The shifts add up: with a step of 10, the frames at k = 10, 20 and 30 move the old picture
      // 60 columns in all, while the new strip is 30 wide. The shift has to come before the new
      // strip is drawn, or it would carry that strip along.
      CopyFrom(runner, runner.Shown(), RECT{k, 0, w, h}, 0, 0);
      if (k > 0) CopyNew(runner, RECT{0, 0, k, h}, w - k, 0);
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool MoveRight(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < w; k += runner.Step()) {
      // Mirror of MoveLeft: the shown buffer shifts right by k, and the freed columns take the
      // right end of the new picture.
      CopyFrom(runner, runner.Shown(), RECT{0, 0, w - k, h}, k, 0);
      if (k > 0) CopyNew(runner, RECT{w - k, 0, w, h}, 0, 0);
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool MoveUp(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < h; k += runner.Step()) {
      // Source and destination have the same size, so this only shifts the rows. At k = 0 the
      // buffer is copied onto itself.
      StretchFrom(runner, runner.Shown(), RECT{0, k, w, h}, RECT{0, 0, w, h - k});
      if (k > 0) StretchFrom(runner, runner.NextPicture(), RECT{0, 0, w, k}, RECT{0, h - k, w, h});
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool MoveDown(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    for (int k = 0; k < h; k += runner.Step()) {
      // Shifts the rows down by k, which frees the top k rows for the lower end of the new
      // picture.
      StretchFrom(runner, runner.Shown(), RECT{0, 0, w, h - k}, RECT{0, k, w, h});
      if (k > 0) StretchFrom(runner, runner.NextPicture(), RECT{0, h - k, w, h}, RECT{0, 0, w, k});
      if (!EndFrame(runner, 10)) break;
    }
    return EffectEnd::FinalCopy;
  });
}

}  // namespace demo_effects
