// The one place that decides the show: from what the show is doing (its state, the change it
// has pending, the options that steer it) and what just happened (an engine message, a wheel
// notch), the steps to take, in the order they are taken. Pure: it reads no clock, no window
// and no engine; whoever heard the event carries the steps out through the show's port
// (CarryOut), on the main thread, so the state changes where the steps say and nowhere else.
#pragma once

#include <vector>

#include "app/desktop_port.h"
#include "app/engine_messages.h"

// What the show is doing when an event comes.
struct ShowSituation {
  ShowState state = ShowState::Idle;
  PendingChange pending = PendingChange::None;
  bool kickPending = false;      // the next engine message only restarts a change
  bool retryArmed = false;       // the previous change showed nothing
  bool locked = false;
  bool autoMove = false;
  bool alwaysActive = false;
  bool autoMoveRunning = false;  // the auto-move worker has been woken
};

class CSettings;
// The situation as the port and the settings tell it now.
ShowSituation SituationOf(const CDesktopPort& port, const CSettings& settings);

// What happened.
struct ShowEvent {
  enum class Kind {
    Shown,        // ENG_SHOWN; `showMode` now on screen, 0 when nothing was shown
    MoveDone,     // ENG_MOVE_DONE
    Idle,         // ENG_IDLE
    Interval,     // ENG_INTERVAL
    Redraw,       // ENG_REDRAW
    OtherEngine,  // an engine code that means nothing (only a pending kick acts on it)
    WheelNotch,   // a wheel turn over the desktop (or a key or command that stands for one)
  };
  Kind kind = Kind::OtherEngine;
  long showMode = 0;
  int wheelDelta = 0;  // the signed high word of the wheel message
};

// The event of an engine message (WM_ENGINE code and argument).
ShowEvent EngineMessageEvent(WPARAM code, LPARAM argument);

// One step of the show, carried out by CarryOut in the order given.
struct ShowAction {
  enum class Kind {
    SetState,             // `state`
    SetPending,           // `pending`
    ClearKick,
    SetRetryArmed,        // `on`
    Signal,               // `event` set
    Reset,                // `event` reset
    NextPicture,
    PreviousPicture,
    SetPanOnce,           // `on`
    ClearPanStep,
    RequestMoveStop,
    WakeAutoMove,         // the auto-move worker runs from now on (resumed unless it was woken)
    TouchActivity,
    EndRunningTransition,
    CountShownPicture,
    KeepSnapshot,
    PauseBeforeInterval,  // the pause before a new interval starts
    StartIntervalThread,
    RedrawPicture,        // redraws the current picture and reports it as ENG_SHOWN
  };
  Kind kind;
  ShowState state = ShowState::Idle;
  PendingChange pending = PendingChange::None;
  EngineEvent event = EngineEvent::Change;
  bool on = false;

  friend bool operator==(const ShowAction&, const ShowAction&) = default;
};

// What a wheel notch did, for those who asked for it and want to know (the command tool).
enum class NotchEffect {
  None,              // not a notch
  Stepped,           // the picture changes (or, for a delta that is not one notch, shows again)
  Locked,            // the show is locked: nothing happened
  EndedMovement,     // the notch only ended the picture's panning
  EndedTransition,   // the notch only ended the running transition
};

struct ShowDecision {
  std::vector<ShowAction> actions;
  NotchEffect notch = NotchEffect::None;
};

ShowDecision DecideShow(const ShowSituation& situation, const ShowEvent& event);

// Carries the steps out through the port, in order.
void CarryOut(CDesktopPort& port, const std::vector<ShowAction>& actions);
