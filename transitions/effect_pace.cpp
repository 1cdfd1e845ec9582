/*
 * Turns a transition time into a choice of which steps of an effect are shown. The frame-length
 * functions turn a pause into microseconds, and ToLast divides the transition time by such lengths
 * to get a frame count. EndsFrame then spreads those frames evenly over the steps, and PauseMs
 * gives the pause after each. CountUp and CountDown supply step totals that must match the loops
 * they stand for.
 */
#include "transitions/effect_pace.h"

#include <algorithm>

#include "platform/user/system_params.h"

namespace transitions {
namespace {

constexpr long long kMicrosecondsPerMs = 1000;
constexpr long long kMicrosecondsPerSecond = 1000000;
constexpr DWORD kDefaultRefreshHz = 60;

}  // namespace

FrameLength ShownFrame(DWORD pauseMs, DWORD refreshHz) {
  const long long hz = refreshHz > 0 ? refreshHz : kDefaultRefreshHz;
  const long long pauseUs = static_cast<long long>(pauseMs) * kMicrosecondsPerMs;
  // Whole refreshes: the pause, then the wait for the next vertical blank.
  long long refreshes = (pauseUs * hz + kMicrosecondsPerSecond - 1) / kMicrosecondsPerSecond;
  // A zero pause gives 0 refreshes, so it is raised to one: 16666 us at 60 Hz, while 17 ms takes
  // two, 33333 us.
  refreshes = std::max(refreshes, 1LL);
  return FrameLength{refreshes * kMicrosecondsPerSecond / hz};
}

FrameLength PausedFrame(DWORD pauseMs) {
  return FrameLength{std::max<long long>(pauseMs, 1) * kMicrosecondsPerMs};
}

DWORD CurrentRefreshHz() {
  DEVMODE mode{};
  if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency == 0) {
    return kDefaultRefreshHz;
  }
  return mode.dmDisplayFrequency;
}

EffectPace::EffectPace(long long steps, long long frames)
    : steps_(std::max(steps, 0LL)), frames_(std::max(frames, 1LL)) {}

EffectPace EffectPace::ToLast(long long steps, FrameLength step, long long transitionMs, FrameLength refresh) {
  if (transitionMs <= 0 || step.microseconds <= 0) return EffectPace(steps, steps);
  const long long transitionUs = transitionMs * kMicrosecondsPerMs;
  const long long fitting = transitionUs / step.microseconds;
  // Also catches zero steps, so below here steps is at least 1.
  if (fitting >= steps) return EffectPace(steps, steps);
  const long long shown = refresh.microseconds > 0 ? transitionUs / refresh.microseconds : fitting;
  // 100 steps of 15 ms in 1000 ms at 16666 us a refresh: 66 fit, 60 can be shown, so 60 frames.
  // The constructor raises 0 to 1, which keeps the next division valid.
  EffectPace pace(steps, std::min(fitting, shown));
  pace.frame_ = FrameLength{transitionUs / pace.frames_};
  return pace;
}

DWORD EffectPace::PauseMs(DWORD designPauseMs) const {
  if (DesignPace()) return designPauseMs;
  return std::max<DWORD>(designPauseMs, static_cast<DWORD>(frame_.microseconds / kMicrosecondsPerMs));
}

// Step i ends a frame when the frame it falls into, i x frames / steps, changes after it.
bool EffectPace::EndsFrame(long long step) const {
  // Covers zero steps too, so the division below never has a zero divisor.
  if (DesignPace()) return true;
  // With 10 steps in 4 frames, steps 2, 4, 7 and 9 end a frame.
  return (step + 1) * frames_ / steps_ != step * frames_ / steps_;
}

long long CountUp(long long first, long long bound, long long step) {
  if (step <= 0 || first >= bound) return 0;
  // The bound is excluded, so the division rounds up: 0 to 100 by 30 gives 4.
  return (bound - first + step - 1) / step;
}

long long CountDown(long long first, long long lowest, long long step) {
  if (step <= 0 || first < lowest) return 0;
  // The lowest value is included, hence the + 1: 10 down to 1 by 3 gives 4.
  return (first - lowest) / step + 1;
}

}  // namespace transitions
