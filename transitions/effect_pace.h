// How long a transition lasts. At the design's pace every step of an effect is a frame of its
// own, so an effect grows with the screen. With a transition time set ("Transition Time",
// tenths of a second) an effect shows no more frames than fit into that time, each frame the
// end of a run of steps; the last step always ends a frame, so the effect arrives where it
// always did. An effect that is already shorter keeps its own pace.
#pragma once

#include "platform/wintypes.h"

namespace transitions {

// The length of a frame at the design's pace, in microseconds.
struct FrameLength {
  long long microseconds;
};

// A frame that is shown by a flip (or written to the visible overlay) lasts at least one
// refresh of the display: the pause rounded up to whole refresh periods of `refreshHz`.
FrameLength ShownFrame(DWORD pauseMs, DWORD refreshHz);
// A step paced by its pause alone (at least 1 ms), drawn straight onto the screen.
FrameLength PausedFrame(DWORD pauseMs);
// The refresh rate of the current display mode; 60 when it does not say.
DWORD CurrentRefreshHz();

class EffectPace {
 public:
  // Every step is a frame.
  EffectPace() = default;
  // `steps` steps shown in `frames` frames (at least one; all steps when there are fewer).
  EffectPace(long long steps, long long frames);

  // An effect of `steps` steps, each lasting `step` at the design's pace, to last at most
  // `transitionMs` (0: the design's pace) on a display that shows a frame every `refresh`. It
  // shows no more frames than fit into the time, and no more than the display shows in it.
  static EffectPace ToLast(long long steps, FrameLength step, long long transitionMs, FrameLength refresh);

  // The pause that ends a shown frame of an effect that pauses `designPauseMs` after each step
  // and draws straight onto the screen: at the design's pace that pause, else the frame's share
  // of the transition time.
  DWORD PauseMs(DWORD designPauseMs) const;

  // True when step `step` (0, 1, 2, ...) ends a shown frame.
  bool EndsFrame(long long step) const;
  bool DesignPace() const { return frames_ >= steps_; }
  long long Steps() const { return steps_; }
  long long Frames() const { return DesignPace() ? steps_ : frames_; }

 private:
  long long steps_ = 0;
  long long frames_ = 0;
  FrameLength frame_{0};  // a shown frame's share of the transition time
};

// The steps of a running effect, counted as they go.
class PacedSteps {
 public:
  explicit PacedSteps(EffectPace pace) : pace_(pace) {}
  // The next step; true when it ends a shown frame.
  bool Next() { return pace_.EndsFrame(next_++); }
  const EffectPace& Pace() const { return pace_; }

 private:
  EffectPace pace_;
  long long next_ = 0;
};

// How many values a loop `for (v = first; v < bound; v += step)` takes (step > 0), and
// `for (v = first; v >= lowest; v -= step)`.
long long CountUp(long long first, long long bound, long long step);
long long CountDown(long long first, long long lowest, long long step);

}  // namespace transitions
