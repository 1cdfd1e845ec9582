/*
 * Turns desktop input and outside commands into changes of the settings and of the show's state. A
 * command typically updates its setting, publishes it through a mutex and then acts by the port's
 * state: an idle show enters its new state and has the matching event signalled, while work under
 * way is aborted or marked for a restart. Wheel notches go through DecideShow and CarryOut
 * instead. Focus changes steer the auto-move worker through its suspend count.
 */
#include "app/desktop_input.h"

#include "settings/settings.h"
#include "hooklib/zindel.h"

namespace {

constexpr int kEdgeBand = 100;
constexpr int kStepDivisor = 10;

// Negative steps lead to the low edge, positive ones to the high edge. With an axis from 0 to
// 1280, position 30 gives 70 / -10 = -7, position 1250 gives 70 / 10 = 7, and position 95 gives 5
// / -10 = 0. The low edge is tested first, so it wins where the bands overlap in an area under 200
// pixels.
int AxisStep(int position, LONG low, LONG high) {
  if (position - low < kEdgeBand) return (low - position + kEdgeBand) / -kStepDivisor;
  if (position > high - kEdgeBand) return (position - (high - kEdgeBand)) / kStepDivisor;
  return 0;
}

}  // namespace

POINT PanStepFor(int x, int y, const RECT& workArea) {
  return POINT{AxisStep(x, workArea.left, workArea.right), AxisStep(y, workArea.top, workArea.bottom)};
}

CDesktopInput::CDesktopInput(CDesktopPort& port, CSettings& settings, std::function<void()> openOptions)
    : port_(port), settings_(settings), openOptions_(std::move(openOptions)) {}

void CDesktopInput::OnMenu(WPARAM code) {
  using namespace settings_names;
  switch (code) {
    case kToggleAutoMove:
      ToggleAutoMove();
      break;
    case kOpenOptions:
      if (openOptions_) openOptions_();
      break;
    case kFitImage:
      FitImage();
      break;
    case kFullSize:
      FullSize();
      break;
    case kStartAutoMove:
      StartAutoMove();
      break;
    case kToggleTransitions:
      // The new value is worked out from the old member, so publishing must come before the flip
      // below; the lock does the same.
      CSettings::PublishFlag(kTransitionsMutex, settings_.transitionsMutex, !settings_.transitionsOn);
      settings_.transitionsOn = !settings_.transitionsOn;
      break;
    case kToggleLock:
      CSettings::PublishFlag(kLockMutex, settings_.lockMutex, !settings_.locked);
      settings_.locked = !settings_.locked;
      break;
    case kToggleAlwaysActive:
      ToggleAlwaysActive();
      break;
    default:
      break;  // other codes are ignored
  }
}

void CDesktopInput::ToggleAutoMove() {
  if (settings_.autoMove) {
    CSettings::PublishFlag(settings_names::kAutoMoveMutex, settings_.autoMoveMutex, false);
    // A movement under way is not stopped here; the kick makes the next engine message restart the
    // current picture.
    if (port_.State() == ShowState::AutoMoving) port_.SetKickPending();
    settings_.autoMove = false;
    return;
  }
  CSettings::PublishFlag(settings_names::kAutoMoveMutex, settings_.autoMoveMutex, true);
  settings_.autoMove = true;
  // Only an idle show starts moving at once. In the other states just the setting changes.
  if (port_.State() == ShowState::Idle) {
    port_.SetState(ShowState::AutoMoving);
    port_.Signal(EngineEvent::Move);
  }
}

void CDesktopInput::FitImage() {
  if (settings_.fit != 0) return;
  settings_.fit = 1;
  // This mutex is published the other way round from the setting: false when fit becomes 1, true
  // in FullSize when it becomes 0.
  CSettings::PublishFlag(settings_names::kFitMutex, settings_.fitMutex, false);
  switch (port_.State()) {
    case ShowState::AutoMoving:
      if (port_.ShowMode() > 1) port_.SetKickPending();
      break;
    case ShowState::Changing:
      // The running change is aborted and the kick restarts the current picture; clearing the
      // pending change keeps a queued one from taking its place. Show modes up to 1 are left to
      // finish.
      if (port_.ShowMode() > 1) {
        port_.RequestAbort();
        port_.SetKickPending();
        port_.SetPending(PendingChange::None);
      }
      break;
    case ShowState::Idle:
    case ShowState::Panning:
      port_.SetPanOnce(true);
      port_.SetState(ShowState::Changing);
      port_.Signal(EngineEvent::Change);
      break;
  }
}

void CDesktopInput::FullSize() {
  if (settings_.fit != 1) return;
  settings_.fit = 0;
  CSettings::PublishFlag(settings_names::kFitMutex, settings_.fitMutex, true);
  // For show modes up to 4 the new setting is stored and published, but the picture on screen is
  // not redone.
  if (port_.ShowMode() <= 4) return;
  switch (port_.State()) {
    case ShowState::AutoMoving:
      port_.SetKickPending();
      break;
    case ShowState::Changing:
      port_.RequestAbort();
      port_.SetKickPending();
      port_.SetPending(PendingChange::None);
      break;
    case ShowState::Idle:
    case ShowState::Panning:
      port_.SetState(ShowState::Changing);
      port_.Signal(EngineEvent::Change);
      break;
  }
}

void CDesktopInput::StartAutoMove() {
  port_.SetPanOnce(false);
  if (!settings_.autoMove) {
    settings_.autoMove = true;
    CSettings::PublishFlag(settings_names::kAutoMoveMutex, settings_.autoMoveMutex, true);
  }
  switch (port_.State()) {
    // No move is signalled here: the change is only told to abort, with nothing pending after it.
    case ShowState::Changing:
      port_.RequestAbort();
      port_.SetPending(PendingChange::None);
      break;
    case ShowState::Idle:
      port_.SetState(ShowState::AutoMoving);
      port_.Signal(EngineEvent::Move);
      break;
    case ShowState::Panning:
      // Set again after the reset at the top, so only a move that takes over from panning carries
      // the flag.
      port_.SetPanOnce(true);
      port_.SetState(ShowState::AutoMoving);
      port_.Signal(EngineEvent::Move);
      break;
    case ShowState::AutoMoving:
      break;
  }
}

void CDesktopInput::ToggleAlwaysActive() {
  if (settings_.alwaysActive) {
    CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings_.alwaysActiveMutex, false);
  } else {
    CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings_.alwaysActiveMutex, true);
    // The worker may be suspended because the desktop lost the focus, and from now on it should
    // run regardless of that.
    if (!port_.AutoMoveRunning()) port_.ResumeAutoMove();
  }
  settings_.alwaysActive = !settings_.alwaysActive;
}

// Loops because each call lowers the suspend count by only one. The test for (DWORD)-1, the answer
// while no worker runs, keeps the loop from going on forever.
void CDesktopInput::ResumeAutoMoveCompletely() {
  // ResumeThread answers the count before the call: 1 or less means it runs now.
  for (DWORD before = port_.ResumeAutoMove(); before > 1 && before != static_cast<DWORD>(-1);
       before = port_.ResumeAutoMove()) {
  }
}

// 0 means the desktop became active, 1 that it lost the focus; other values are ignored.
void CDesktopInput::OnFocus(WPARAM deactivated) {
  if (deactivated == 0) {
    if (port_.AutoMoveRunning() && settings_.alwaysActive) return;
    port_.SetAutoMoveRunning(true);
    ResumeAutoMoveCompletely();
    return;
  }
  if (deactivated != 1) return;
  port_.SetAutoMoveRunning(false);
  if (settings_.alwaysActive) return;
  // The answer is the count before the call. If it was 2, the count is now 3, and the loop resumes
  // twice to leave 1. A single resume is then enough to wake the worker.
  DWORD before = port_.SuspendAutoMove();
  if (before == static_cast<DWORD>(-1)) return;
  // Leave the count at exactly one, however often it was suspended before.
  for (DWORD count = before + 1; count > 1; --count) port_.ResumeAutoMove();
}

void CDesktopInput::OnMouse(WPARAM, LPARAM position) {
  if (port_.State() != ShowState::Panning) return;
  port_.TouchActivity();
  const int x = LOWORD(static_cast<std::uintptr_t>(position));
  // The high word is signed: 0xFFF6 is -10.
  const int y = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(position)));
  POINT step = PanStepFor(x, y, port_.WorkArea());
  port_.SetPanStep(step.x, step.y);
  port_.SetPanOnce(false);
}

NotchEffect CDesktopInput::OnWheel(WPARAM wheel, LPARAM) {
  ShowEvent notch;
  notch.kind = ShowEvent::Kind::WheelNotch;
  // The cast keeps the direction: the high word 0xFF88 is -120, one notch down.
  notch.wheelDelta = static_cast<short>(HIWORD(wheel));
  ShowDecision decision = DecideShow(SituationOf(port_, settings_), notch);
  CarryOut(port_, decision.actions);
  return decision.notch;
}

void CDesktopInput::OnResize() { port_.ReadWorkArea(); }

void CDesktopInput::OnDesktroy(WPARAM which) {
  if (which == 0) SetCat(NO_WINDOW);
}
