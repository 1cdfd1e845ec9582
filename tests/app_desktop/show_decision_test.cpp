// The show's decisions, carried out on a recording port: what each event does in each state,
// worked out from the show's rules by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/show_decision.h"
#include "tests/app_desktop/recording_port.h"

namespace {

// Runs tables of cases through DecideShow and CarryOut. DecideShow takes a situation and an event
// and returns a list of actions and a notch effect; CarryOut applies the actions to a
// RecordingPort, whose log must equal the expected texts in content and order. The port keeps its
// default fields and is not set to the situation, so the decision rests on `now` and `event`
// alone.
struct Case {
  const char* what;
  ShowSituation now;
  ShowEvent event;
  std::vector<std::string> expected;
  NotchEffect effect;
};

// One wheel notch is 120 units and the sign gives the direction: in the idle rows -120 leads to
// "next" and 120 to "previous", while -240 makes two notches.
ShowEvent Notch(int delta) {
  ShowEvent event;
  event.kind = ShowEvent::Kind::WheelNotch;
  event.wheelDelta = delta;
  return event;
}

// The other fields keep their defaults; cases that need a kick, a retry, a running movement or a
// pending change set them afterwards.
ShowSituation In(ShowState state, bool locked = false) {
  ShowSituation now;
  now.state = state;
  now.locked = locked;
  return now;
}

TEST(ShowDecision, AWheelNotchInEachStateWithAndWithoutTheLock) {
  // Each list begins with "activity" and "pending user", so a notch counts as the user's activity
  // even where the lock stops the rest. The lock holds back the idle and panning rows, but not the
  // changing and auto moving ones.
  const std::vector<Case> cases = {
      {"idle, down", In(ShowState::Idle), Notch(-120),
       {"activity", "pending user", "set intervalCancel", "next", "state 1", "set change"}, NotchEffect::Stepped},
      {"idle, up", In(ShowState::Idle), Notch(120),
       {"activity", "pending user", "set intervalCancel", "previous", "state 1", "set change"}, NotchEffect::Stepped},
      // Two notches at once: a change without a step, the same picture again.
      {"idle, two notches", In(ShowState::Idle), Notch(-240),
       {"activity", "pending user", "set intervalCancel", "state 1", "set change"}, NotchEffect::Stepped},
      {"idle, locked", In(ShowState::Idle, true), Notch(-120), {"activity", "pending user"}, NotchEffect::Locked},
      {"panning", In(ShowState::Panning), Notch(-120), {"activity", "pending user", "panOnce on", "state 0"},
       NotchEffect::EndedMovement},
      {"panning, locked", In(ShowState::Panning, true), Notch(-120), {"activity", "pending user"},
       NotchEffect::Locked},
      {"changing", In(ShowState::Changing, true), Notch(-120),
       {"activity", "pending user", "endTransition", "set intervalCancel"}, NotchEffect::EndedTransition},
      // An automatic movement ends and the list steps, lock or not.
      {"auto moving, locked", In(ShowState::AutoMoving, true), Notch(120),
       {"activity", "pending user", "set intervalCancel", "moveStop", "previous"}, NotchEffect::Stepped},
  };
  for (const Case& c : cases) {
    // A new port for each case keeps the log to that case's actions.
    desk_test::RecordingPort port;
    const ShowDecision decision = DecideShow(c.now, c.event);
    CarryOut(port, decision.actions);
    EXPECT_EQ(port.log, c.expected) << c.what;
    // The effect is part of the returned decision and leaves no text in the log, so it needs its
    // own check.
    EXPECT_EQ(decision.notch, c.effect) << c.what;
  }
}

TEST(ShowDecision, EngineMessagesByStateAndPendingChange) {
  ShowSituation kicked = In(ShowState::AutoMoving);
  // The kick comes before the state: although this is AutoMoving, the expected list has no
  // "moveStop", only the cleared kick and the change.
  kicked.kickPending = true;
  ShowSituation retried = In(ShowState::Changing);
  // The two "nothing shown" rows differ only in this flag. Without it the list signals a change
  // and arms the retry; with it the list goes on to a change made as if the user had asked, with
  // "activity" and "pending user".
  retried.retryArmed = true;
  ShowSituation unwoken = In(ShowState::AutoMoving);
  ShowSituation woken = In(ShowState::AutoMoving);
  // Tells this case from `unwoken`, which has the same state. With the flag an interval message
  // stops the movement and leaves "afterMove" pending; without it the message starts a new
  // interval.
  woken.autoMoveRunning = true;
  ShowSituation userActive = In(ShowState::Changing);
  userActive.pending = PendingChange::UserActive;
  // EngineMessageEvent takes the message and then its value: with ENG_SHOWN, 0 stands for nothing
  // shown and 1 for a fitting picture.
  const std::vector<Case> cases = {
      // A pending kick turns any engine message, one that means nothing included, into a change.
      {"kick", kicked, EngineMessageEvent(3, 0), {"kick cleared", "state 1", "set change"}, NotchEffect::None},
      {"nothing shown, first time", In(ShowState::Changing), EngineMessageEvent(ENG_SHOWN, 0),
       {"state 0", "pan 0,0", "set change", "retry armed"}, NotchEffect::None},
      {"nothing shown again", retried, EngineMessageEvent(ENG_SHOWN, 0),
       {"state 0", "pan 0,0", "set intervalCancel", "activity", "pending user", "state 1", "set change"},
       NotchEffect::None},
      // A fitting picture after the user's notch: the idle watch, no interval.
      {"shown after a notch", userActive, EngineMessageEvent(ENG_SHOWN, 1),
       {"state 0", "pan 0,0", "retry disarmed", "shown", "snapshot", "panOnce on", "activity", "set idle", "state 0",
        "pending none"},
       NotchEffect::None},
      {"interval, locked", In(ShowState::Idle, true), EngineMessageEvent(ENG_INTERVAL, 0),
       {"reset intervalCancel", "interval"}, NotchEffect::None},
      {"interval, movement nobody woke", unwoken, EngineMessageEvent(ENG_INTERVAL, 0),
       {"reset intervalCancel", "interval"}, NotchEffect::None},
      {"interval, woken movement", woken, EngineMessageEvent(ENG_INTERVAL, 0), {"pending afterMove", "moveStop"},
       NotchEffect::None},
      {"interval, panning", In(ShowState::Panning), EngineMessageEvent(ENG_INTERVAL, 0),
       {"panOnce off", "next", "state 1", "pending none", "set change"}, NotchEffect::None},
      {"redraw during a movement", woken, EngineMessageEvent(ENG_REDRAW, 0), {"wakeAutoMove", "moveStop"},
       NotchEffect::None},
      {"redraw", In(ShowState::Idle), EngineMessageEvent(ENG_REDRAW, 0),
       {"set intervalCancel", "panOnce on", "state 1", "redrawPicture"}, NotchEffect::None},
  };
  for (const Case& c : cases) {
    desk_test::RecordingPort port;
    const ShowDecision decision = DecideShow(c.now, c.event);
    CarryOut(port, decision.actions);
    EXPECT_EQ(port.log, c.expected) << c.what;
    // An engine message is not a wheel notch, so every row expects None.
    EXPECT_EQ(decision.notch, c.effect) << c.what;
  }
}

}  // namespace
