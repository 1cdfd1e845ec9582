// Helpers shared by the preview's effects: the copies from the new picture, the frame step, the
// temporary copy of the old picture, and the guard that ends every effect with the whole new
// picture.
#pragma once

#include <memory>

#include "display/native_surface.h"
#include "options/demo_transition.h"
#include "platform/ddraw/ddraw.h"
#include "platform/kernel/kernel.h"

namespace demo_effects {

// How an effect's body ended: normally (the final copy follows) or without drawing anything
// more (the final copy is skipped).
enum class EffectEnd { FinalCopy, NoFinalCopy };

// Runs the body; a fault inside it is caught. Unless the body asks otherwise, ends with the
// whole new picture. True when the body finished or stopped without a fault and made its final
// copy.
template <typename Body>
bool RunEffectBody(CDemoTransition& runner, Body body) {
  bool faultless = true;
  EffectEnd end = EffectEnd::FinalCopy;
  try {
    end = body();
  } catch (...) {
    faultless = false;
  }
  if (end == EffectEnd::NoFinalCopy) return false;
  try {
    runner.FinalCopy();
  } catch (...) {
    return false;
  }
  return faultless;
}

// Rectangle r of `source` onto the shown buffer at (x, y), waiting (BltFast); false on failure.
inline bool CopyFrom(CDemoTransition& runner, CSurface& source, const RECT& r, LONG x, LONG y) {
  return runner.Shown().BltFast(x, y, &source, r.left, r.top, r.right, r.bottom, DDBLTFAST_WAIT);
}
// Rectangle r of the new picture onto the shown buffer at (x, y).
inline bool CopyNew(CDemoTransition& runner, const RECT& r, LONG x, LONG y) {
  return CopyFrom(runner, runner.NextPicture(), r, x, y);
}
// Rectangle r of the new picture onto the same place of the shown buffer.
inline bool CopyNewInPlace(CDemoTransition& runner, const RECT& r) { return CopyNew(runner, r, r.left, r.top); }
// Stretching copy (Blt, waiting, no effects) of `from` of `source` into `to` of the shown buffer.
inline void StretchFrom(CDemoTransition& runner, CSurface& source, const RECT& from, const RECT& to) {
  runner.Shown().Blt(to.left, to.top, to.right, to.bottom, &source, from.left, from.top, from.right, from.bottom,
                     DDBLT_WAIT, nullptr);
}

// The usual end of a frame: visible, the frame's sleep, then the stop test. True to go on.
// Under a transition time a frame that goes with the next one is neither shown nor slept.
inline bool EndFrame(CDemoTransition& runner, DWORD sleepMs) {
  if (runner.FrameShown(sleepMs)) {
    runner.ShowFrame();
    Sleep(sleepMs);
  }
  return !runner.StopRequested();
}

// The sleep that ends a frame, taken only when the frame is shown.
inline void FrameSleep(CDemoTransition& runner, DWORD sleepMs) {
  if (runner.FrameShown(sleepMs)) Sleep(sleepMs);
}

// A W x H buffer made with the runner's device holding a copy of the old picture (the shown
// buffer); first with `caps`, then, when given, with `fallbackCaps`. Null when neither works.
std::unique_ptr<CNativeSurface> MakeOldPictureCopy(CDemoTransition& runner, DWORD caps, DWORD fallbackCaps = 0);

constexpr DWORD kVideoMemoryCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;    // 0x4040
constexpr DWORD kSystemMemoryCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;  // 0x0840

}  // namespace demo_effects
