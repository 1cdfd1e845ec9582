/*
 * Turns a situation and an event into an ordered list of steps, then plays such a list on the
 * port. SituationOf and EngineMessageEvent prepare the input, DecideShow picks the rule for the
 * event, and CarryOut applies the result. The rules share no state: each builds its list from the
 * copied situation, so what one decision leaves behind reaches the next only through the port.
 * Order within a list matters, since a signalled worker may run before the next step is taken.
 */
#include "app/show_decision.h"

#include "engine/picture_sizing.h"
#include "settings/settings.h"

namespace {

using Kind = ShowAction::Kind;

// Builds the ordered steps of one decision.
class Steps {
 public:
  Steps& State(ShowState state) { return Add({Kind::SetState, state}); }
  Steps& Pending(PendingChange pending) {
    ShowAction action{Kind::SetPending};
    action.pending = pending;
    return Add(action);
  }
  Steps& Signal(EngineEvent event) { return Add(EventAction(Kind::Signal, event)); }
  Steps& Reset(EngineEvent event) { return Add(EventAction(Kind::Reset, event)); }
  Steps& PanOnce(bool on) { return Add(SwitchAction(Kind::SetPanOnce, on)); }
  Steps& RetryArmed(bool on) { return Add(SwitchAction(Kind::SetRetryArmed, on)); }
  Steps& Do(Kind kind) { return Add({kind}); }
  // A running interval ends without reporting; after the pause a new one starts.
  Steps& IntervalAfterPause() {
    // Callers signal IntervalCancel first, and the pause gives the old interval time to see it.
    // The reset must come before the new thread starts, or the event still being set would end the
    // new interval as well.
    Do(Kind::PauseBeforeInterval);
    Reset(EngineEvent::IntervalCancel);
    return Do(Kind::StartIntervalThread);
  }
  // The interval that ran out starts again as it was.
  Steps& SameIntervalAgain() {
    // No cancel and no pause are needed here, because the old interval has already run out.
    Reset(EngineEvent::IntervalCancel);
    return Do(Kind::StartIntervalThread);
  }
  // The list steps (when asked) and the change starts.
  Steps& Change() {
    State(ShowState::Changing);
    Pending(PendingChange::None);
    return Signal(EngineEvent::Change);
  }
  // Moves the list out, so the builder is finished after this call.
  ShowDecision Done(NotchEffect notch = NotchEffect::None) { return ShowDecision{std::move(actions_), notch}; }

 private:
  static ShowAction EventAction(Kind kind, EngineEvent event) {
    ShowAction action{kind};
    action.event = event;
    return action;
  }
  static ShowAction SwitchAction(Kind kind, bool on) {
    ShowAction action{kind};
    action.on = on;
    return action;
  }
  Steps& Add(ShowAction action) {
    actions_.push_back(action);
    return *this;
  }
  std::vector<ShowAction> actions_;
};

bool FitsTheScreen(long mode) { return mode == engine::kModeFits || mode == engine::kModeShrunk; }

// Decides what follows a finished change: a retry when nothing was shown, the idle watch when the
// user caused the change, or otherwise a new interval, with movement if the picture is larger than
// the screen and auto-move is on.
ShowDecision Shown(const ShowSituation& now, long showMode) {
  Steps steps;
  steps.State(ShowState::Idle).Do(Kind::ClearPanStep);
  // Modes above kModeShrunk only put the state back to Idle and clear the pan step; no interval or
  // idle watch is started.
  if (showMode > engine::kModeShrunk) return steps.Done();
  if (showMode == 0) {
    // Nothing was shown: one retry at once; every further one counts as user activity, so
    // that the change that finally succeeds is followed by the idle watch.
    if (!now.retryArmed) return steps.Signal(EngineEvent::Change).RetryArmed(true).Done();
    // Example: a first report of 0 finds retryArmed false, signals Change and arms the flag. A
    // second 0 comes here and sets UserActive, so when a later report brings a fitting picture,
    // the branch for UserActive signals Idle instead of starting an interval.
    steps.Signal(EngineEvent::IntervalCancel).Do(Kind::TouchActivity).Pending(PendingChange::UserActive);
    return steps.State(ShowState::Changing).Signal(EngineEvent::Change).Done();
  }
  // A success disarms the retry, so the next failure again gets its immediate attempt.
  steps.RetryArmed(false).Do(Kind::CountShownPicture).Do(Kind::KeepSnapshot);
  if (FitsTheScreen(showMode)) {
    // With panOnce set, the pan worker resets its own event after one pass instead of looping.
    steps.PanOnce(true);
    if (now.pending == PendingChange::UserActive) {
      steps.Do(Kind::TouchActivity).Signal(EngineEvent::Idle);
      return steps.State(ShowState::Idle).Pending(PendingChange::None).Done();
    }
    steps.Signal(EngineEvent::IntervalCancel).State(ShowState::Idle).Pending(PendingChange::None);
    return steps.IntervalAfterPause().Done();
  }
  // Larger than the screen.
  if (now.pending == PendingChange::UserActive) {
    steps.Do(Kind::TouchActivity).Signal(EngineEvent::Idle).Signal(EngineEvent::Pan);
    // panOnce off leaves the pan event set, so the worker keeps moving the picture pass after pass
    // until a later decision stops it.
    return steps.State(ShowState::Panning).PanOnce(false).Pending(PendingChange::None).Done();
  }
  steps.PanOnce(true);
  if (now.autoMove) {
    // The state is set before the signal, so the worker does not start moving while the show still
    // counts as Idle.
    steps.State(ShowState::AutoMoving).Signal(EngineEvent::Move);
  } else {
    steps.State(ShowState::Idle);
  }
  steps.Signal(EngineEvent::IntervalCancel).Pending(PendingChange::None);
  return steps.IntervalAfterPause().Done();  // the interval also runs while the picture moves
}

// The list steps before Change is signalled, so the worker that wakes finds the new picture as the
// current one.
ShowDecision MoveDone() {
  Steps steps;
  steps.Do(Kind::NextPicture);
  return steps.Change().Done();
}

ShowDecision Idle(const ShowSituation& now) {
  Steps steps;
  // A change is already under way. Dropping the pending mark makes its ENG_SHOWN start an interval
  // rather than another idle watch.
  if (now.state == ShowState::Changing) return steps.Pending(PendingChange::None).Done();
  // Both are needed to halt panning: the reset stops the next pass, and panOnce makes a pass
  // already running reset the event once more when it ends.
  if (now.state == ShowState::Panning) steps.PanOnce(true).Reset(EngineEvent::Pan);
  if (now.autoMove) steps.State(ShowState::AutoMoving).Signal(EngineEvent::Move);
  steps.Pending(PendingChange::None).Signal(EngineEvent::IntervalCancel);
  return steps.IntervalAfterPause().Done();
}

ShowDecision Interval(const ShowSituation& now) {
  Steps steps;
  // The lock wins over every state. The interval keeps repeating, so an unlocked show goes on at
  // the next expiry without being started again.
  if (now.locked) return steps.SameIntervalAgain().Done();
  switch (now.state) {
    case ShowState::AutoMoving:
      // A movement that nobody has woken is not interrupted.
      if (!now.autoMoveRunning && !now.alwaysActive) return steps.SameIntervalAgain().Done();
      // ENG_MOVE_DONE brings the next picture.
      return steps.Pending(PendingChange::ChangeAfterMove).Do(Kind::RequestMoveStop).Done();
    case ShowState::Changing:
      // No new interval is started; the ENG_SHOWN of the running change decides what comes next.
      return steps.Done();
    case ShowState::Panning:
      steps.PanOnce(false);
      [[fallthrough]];
    case ShowState::Idle:
      steps.Do(Kind::NextPicture);
      return steps.Change().Done();
  }
  return steps.Done();
}

ShowDecision Redraw(const ShowSituation& now) {
  Steps steps;
  if (now.state == ShowState::AutoMoving) {
    // A running movement is ended instead: the next picture follows.
    return steps.Do(Kind::WakeAutoMove).Do(Kind::RequestMoveStop).Done();
  }
  // The state becomes Changing before RedrawPicture, because that step reports ENG_SHOWN, and
  // Shown then sets the state and the next interval. Change is not signalled, so no transition to
  // another picture starts.
  steps.Signal(EngineEvent::IntervalCancel).PanOnce(true).State(ShowState::Changing);
  return steps.Do(Kind::RedrawPicture).Done();
}

constexpr int kNotch = 120;

// Activity and the UserActive mark are recorded in every state, even when the show is locked. What
// else happens depends on the state, and the returned effect says which case applied.
ShowDecision WheelNotch(const ShowSituation& now, int delta) {
  Steps steps;
  steps.Do(Kind::TouchActivity).Pending(PendingChange::UserActive);
  auto stepList = [&] {
    // Only a single exact notch steps the list: -120 goes forward and 120 goes back. A delta of
    // 240 matches neither, so from Idle the change still starts but shows the current picture
    // again.
    if (delta == -kNotch) steps.Do(Kind::NextPicture);
    if (delta == kNotch) steps.Do(Kind::PreviousPicture);
  };
  switch (now.state) {
    case ShowState::AutoMoving:
      steps.Signal(EngineEvent::IntervalCancel).Do(Kind::RequestMoveStop);
      stepList();
      return steps.Done(NotchEffect::Stepped);
    case ShowState::Changing:
      // The notch is spent on ending the transition, so the list does not step; the UserActive
      // mark then sends the coming ENG_SHOWN to the idle watch.
      steps.Do(Kind::EndRunningTransition).Signal(EngineEvent::IntervalCancel);
      return steps.Done(NotchEffect::EndedTransition);
    case ShowState::Panning:
      if (now.locked) return steps.Done(NotchEffect::Locked);
      // The picture stays: no Change is signalled, and panOnce lets the pan worker stop after its
      // current pass.
      steps.PanOnce(true).State(ShowState::Idle);
      return steps.Done(NotchEffect::EndedMovement);
    case ShowState::Idle:
      if (now.locked) return steps.Done(NotchEffect::Locked);
      steps.Signal(EngineEvent::IntervalCancel);
      stepList();
      steps.State(ShowState::Changing).Signal(EngineEvent::Change);
      return steps.Done(NotchEffect::Stepped);
  }
  return steps.Done();
}

}  // namespace

// Copies the values once, so steps carried out later cannot alter a decision half way through.
ShowSituation SituationOf(const CDesktopPort& port, const CSettings& settings) {
  ShowSituation now;
  now.state = port.State();
  now.pending = port.Pending();
  now.kickPending = port.KickPending();
  now.retryArmed = port.RetryArmed();
  now.locked = settings.locked;
  now.autoMove = settings.autoMove;
  now.alwaysActive = settings.alwaysActive;
  now.autoMoveRunning = port.AutoMoveRunning();
  return now;
}

// Only ENG_SHOWN uses the argument; for the other codes it is dropped.
ShowEvent EngineMessageEvent(WPARAM code, LPARAM argument) {
  ShowEvent event;
  switch (code) {
    case ENG_SHOWN:
      event.kind = ShowEvent::Kind::Shown;
      event.showMode = static_cast<long>(argument);
      break;
    case ENG_MOVE_DONE: event.kind = ShowEvent::Kind::MoveDone; break;
    case ENG_IDLE: event.kind = ShowEvent::Kind::Idle; break;
    case ENG_INTERVAL: event.kind = ShowEvent::Kind::Interval; break;
    case ENG_REDRAW: event.kind = ShowEvent::Kind::Redraw; break;
    default: event.kind = ShowEvent::Kind::OtherEngine; break;
  }
  return event;
}

ShowDecision DecideShow(const ShowSituation& now, const ShowEvent& event) {
  using EventKind = ShowEvent::Kind;
  // Tested before the kick, so a notch neither uses up a pending kick nor is swallowed by it.
  if (event.kind == EventKind::WheelNotch) return WheelNotch(now, event.wheelDelta);
  // Any engine message, whatever its code, only restarts the change when a kick is pending.
  if (now.kickPending) {
    Steps steps;
    // The message itself is lost, whatever it reported. Clearing the kick first means the next one
    // is decided by the normal rules, and the pending change is left as it was.
    steps.Do(Kind::ClearKick).State(ShowState::Changing).Signal(EngineEvent::Change);
    return steps.Done();
  }
  switch (event.kind) {
    case EventKind::Shown: return Shown(now, event.showMode);
    case EventKind::MoveDone: return MoveDone();
    case EventKind::Idle: return Idle(now);
    case EventKind::Interval: return Interval(now);
    case EventKind::Redraw: return Redraw(now);
    case EventKind::OtherEngine:
    case EventKind::WheelNotch: break;
  }
  return ShowDecision{};
}

// Runs the steps strictly one after another on the calling thread, so a pause step delays
// everything behind it.
void CarryOut(CDesktopPort& port, const std::vector<ShowAction>& actions) {
  for (const ShowAction& action : actions) {
    switch (action.kind) {
      case Kind::SetState: port.SetState(action.state); break;
      case Kind::SetPending: port.SetPending(action.pending); break;
      case Kind::ClearKick: port.ClearKickPending(); break;
      case Kind::SetRetryArmed: port.SetRetryArmed(action.on); break;
      case Kind::Signal: port.Signal(action.event); break;
      case Kind::Reset: port.Reset(action.event); break;
      case Kind::NextPicture: port.NextPicture(); break;
      case Kind::PreviousPicture: port.PreviousPicture(); break;
      case Kind::SetPanOnce: port.SetPanOnce(action.on); break;
      case Kind::ClearPanStep: port.SetPanStep(0, 0); break;
      case Kind::RequestMoveStop: port.RequestMoveStop(); break;
      case Kind::WakeAutoMove: port.WakeAutoMove(); break;
      case Kind::TouchActivity: port.TouchActivity(); break;
      case Kind::EndRunningTransition: port.EndRunningTransition(); break;
      case Kind::CountShownPicture: port.CountShownPicture(); break;
      case Kind::KeepSnapshot: port.KeepSnapshot(); break;
      case Kind::PauseBeforeInterval: port.PauseBeforeInterval(); break;
      case Kind::StartIntervalThread: port.StartIntervalThread(); break;
      case Kind::RedrawPicture: port.RedrawPicture(); break;
    }
  }
}
