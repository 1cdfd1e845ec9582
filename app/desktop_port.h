// What the desktop's handlers (input, commands, colour, tray, quit) need of the main window
// and its engine: a narrow interface that the main window realises over its own fields, so
// that each handler can be tried with a recording stand-in.
#pragma once

#include "app/engine_messages.h"
#include "platform/wintypes.h"

// The engine's five manual-reset events.
enum class EngineEvent { Change, Move, IntervalCancel, Pan, Idle };

class CDesktopPort {
 public:
  virtual ~CDesktopPort() = default;

  // ---- State of the show and the change in progress ----
  virtual ShowState State() const = 0;
  virtual void SetState(ShowState state) = 0;
  virtual PendingChange Pending() const = 0;
  virtual void SetPending(PendingChange pending) = 0;
  // The next WM_ENGINE only restarts a change of the current picture.
  virtual bool KickPending() const = 0;
  virtual void SetKickPending() = 0;
  virtual void ClearKickPending() = 0;
  // The previous change showed nothing (its one retry at once has been made).
  virtual bool RetryArmed() const = 0;
  virtual void SetRetryArmed(bool armed) = 0;

  // ---- Engine flags and events ----
  virtual bool StopFlag() const = 0;
  virtual void SetStopFlag() = 0;
  virtual void SetPanOnce(bool on) = 0;
  virtual void SetPanStep(LONG dx, LONG dy) = 0;
  virtual void RequestMoveStop() = 0;
  virtual bool AutoMoveRunning() const = 0;
  virtual void SetAutoMoveRunning(bool running) = 0;
  // lastActivity becomes now.
  virtual void TouchActivity() = 0;
  virtual RECT WorkArea() const = 0;
  virtual void ReadWorkArea() = 0;
  virtual void Signal(EngineEvent event) = 0;
  virtual void Reset(EngineEvent event) = 0;
  // The auto-move worker runs from now on: resumed unless it was woken already.
  virtual void WakeAutoMove() = 0;
  // The pause before a new interval starts, then the interval thread.
  virtual void PauseBeforeInterval() = 0;
  virtual void StartIntervalThread() = 0;
  // The auto-move worker's suspend count, as SuspendThread and ResumeThread answer it (the
  // count before the call); (DWORD)-1 while no worker runs.
  virtual DWORD SuspendAutoMove() = 0;
  virtual DWORD ResumeAutoMove() = 0;

  // ---- The wallpaper object (nothing happens while there is none) ----
  virtual void NextPicture() = 0;
  virtual void PreviousPicture() = 0;
  virtual int ShowMode() const = 0;
  virtual void RequestAbort() = 0;
  // A running presentation becomes AbortRequested (the transition ends early).
  virtual void EndRunningTransition() = 0;
  // The heavy transition flag of the transition runner.
  virtual bool HeavyTransition() const = 0;
  // A picture reached the screen: counted, and the screen kept for users without a display.
  virtual void CountShownPicture() = 0;
  virtual void KeepSnapshot() = 0;
  // Redraws the current picture (the surfaces were rebuilt) and reports it as ENG_SHOWN.
  virtual void RedrawPicture() = 0;

  // ---- Desktop colour ----
  virtual COLORREF UserColour() const = 0;
  virtual void SetUserColour(COLORREF colour) = 0;
  // Clears the lost-surface worker's "ignore the next colour change" flag; answers whether it was set.
  virtual bool TakeIgnoreColourChange() = 0;
  virtual void PostRedraw() = 0;

  // ---- Quit ----
  virtual void CloseDesktopMutex() = 0;
  virtual void SetQuitting() = 0;
};
