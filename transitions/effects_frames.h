// Small pieces shared by the rectangle-copy effects: the sizes they animate, the pause that
// ends a frame and the abort test read once per frame.
#pragma once

#include "engine/wallpaper.h"
#include "platform/kernel/kernel.h"
#include "settings/settings.h"
#include "transitions/effect_pace.h"
#include "platform/wintypes.h"

namespace transitions::effects {

// The area an effect animates (the wallpaper's copy of the screen size) and its x step, as
// signed values so that loops running down to 0 end there.
struct EffectArea {
  LONG width;
  LONG height;
  LONG step;  // 1, or 2 on a YUV overlay

  static EffectArea Of(const CWallpaper& wallpaper) {
    return EffectArea{static_cast<LONG>(wallpaper.effectWidth), static_cast<LONG>(wallpaper.effectHeight),
                      static_cast<LONG>(wallpaper.xStep)};
  }
};

inline RECT MakeRect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }

// Ends a frame: the pause, then the abort test. True when a stop was requested.
inline bool PauseThenStopRequested(const CWallpaper& wallpaper, DWORD pauseMs) {
  Sleep(pauseMs);
  return wallpaper.AbortRequested();
}

// The pace of an effect of `steps` steps, each lasting `step` at the design's pace, under the
// transition time of the settings, on the current display mode.
inline EffectPace PaceOf(const CWallpaper& wallpaper, long long steps, FrameLength step) {
  constexpr long long kMsPerTenth = 100;
  const long long transitionMs = static_cast<long long>(wallpaper.settings.transitionTime.Get()) * kMsPerTenth;
  if (transitionMs == 0) return EffectPace(steps, steps);
  return EffectPace::ToLast(steps, step, transitionMs, ShownFrame(0, CurrentRefreshHz()));
}

// A step shown by a flip after a pause of `pauseMs`, on the current display mode.
inline FrameLength FlippedFrame(DWORD pauseMs) { return ShownFrame(pauseMs, CurrentRefreshHz()); }

}  // namespace transitions::effects
