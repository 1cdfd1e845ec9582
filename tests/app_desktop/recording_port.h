// A stand-in for the main window and its engine that records what the handlers do.
#pragma once

#include <string>
#include <vector>

#include "app/desktop_port.h"

namespace desk_test {

// Implements the port with plain public fields and a log. Queries return what a test has put in
// the fields; commands store their value, append a short text to log, or do both. Tests run the
// handlers and compare log with an expected list, so the texts and their order are a contract with
// those lists. Some calls change a field without leaving a line: the auto-move running flag,
// suspend and resume, the user colour and the taking of the ignore flag.
class RecordingPort : public CDesktopPort {
 public:
  ShowState state = ShowState::Idle;
  PendingChange pending = PendingChange::None;
  bool kickPending = false;
  bool retryArmed = false;
  bool stopFlag = false;
  bool autoMoveRunning = false;
  bool ignoreColourChange = false;
  bool heavyTransition = false;
  int showMode = 1;
  COLORREF userColour = 0;
  RECT workArea{0, 0, 1024, 768};
  LONG dx = 0;
  LONG dy = 0;
  DWORD suspendCount = 1;  // the auto-move worker is created suspended
  std::vector<std::string> log;

  ShowState State() const override { return state; }
  // Logs the enumerator's number, and does so even when the state stays the same, so one list may
  // hold "state 0" twice.
  void SetState(ShowState s) override {
    state = s;
    log.push_back("state " + std::to_string(static_cast<int>(s)));
  }
  PendingChange Pending() const override { return pending; }
  void SetPending(PendingChange p) override {
    pending = p;
    // Indexed by the enumerator's value, so the names must follow the order of PendingChange:
    // value 4 logs "pending afterMove".
    static const char* names[] = {"none", "user", "2", "3", "afterMove"};
    log.push_back(std::string("pending ") + names[static_cast<int>(p)]);
  }
  bool KickPending() const override { return kickPending; }
  void SetKickPending() override {
    kickPending = true;
    log.push_back("kick");
  }
  void ClearKickPending() override {
    kickPending = false;
    log.push_back("kick cleared");
  }
  bool RetryArmed() const override { return retryArmed; }
  void SetRetryArmed(bool armed) override {
    retryArmed = armed;
    log.push_back(armed ? "retry armed" : "retry disarmed");
  }
  bool StopFlag() const override { return stopFlag; }
  // Kept as well as logged, so a handler that asks StopFlag later on the same port sees the stop.
  void SetStopFlag() override {
    stopFlag = true;
    log.push_back("stop");
  }
  void SetPanOnce(bool on) override { log.push_back(on ? "panOnce on" : "panOnce off"); }
  // Keeps the step for direct checks and logs both parts: a step of 0 and 0 gives "pan 0,0".
  void SetPanStep(LONG x, LONG y) override {
    dx = x;
    dy = y;
    log.push_back("pan " + std::to_string(x) + "," + std::to_string(y));
  }
  void RequestMoveStop() override { log.push_back("moveStop"); }
  bool AutoMoveRunning() const override { return autoMoveRunning; }
  void SetAutoMoveRunning(bool running) override { autoMoveRunning = running; }
  void TouchActivity() override { log.push_back("activity"); }
  RECT WorkArea() const override { return workArea; }
  void ReadWorkArea() override { log.push_back("workArea"); }
  void Signal(EngineEvent event) override {
    // Indexed by the value of EngineEvent. Reset has its own copy of this table, and the two must
    // stay alike so that "set change" and "reset change" mean the same event.
    static const char* names[] = {"change", "move", "intervalCancel", "pan", "idle"};
    log.push_back(std::string("set ") + names[static_cast<int>(event)]);
  }
  void Reset(EngineEvent event) override {
    static const char* names[] = {"change", "move", "intervalCancel", "pan", "idle"};
    log.push_back(std::string("reset ") + names[static_cast<int>(event)]);
  }
  void WakeAutoMove() override { log.push_back("wakeAutoMove"); }
  void PauseBeforeInterval() override { log.push_back("pause"); }
  void StartIntervalThread() override { log.push_back("interval"); }
  void CountShownPicture() override { log.push_back("shown"); }
  void KeepSnapshot() override { log.push_back("snapshot"); }
  void RedrawPicture() override { log.push_back("redrawPicture"); }
  // Returns the count from before the call, as SuspendThread does: from the initial 1 it returns 1
  // and leaves 2.
  DWORD SuspendAutoMove() override { return suspendCount++; }
  // Returns the earlier count and does not go below zero: from 1 it returns 1 and leaves 0, and
  // the next call returns 0 and changes nothing.
  DWORD ResumeAutoMove() override {
    DWORD before = suspendCount;
    if (suspendCount > 0) --suspendCount;
    return before;
  }
  void NextPicture() override { log.push_back("next"); }
  void PreviousPicture() override { log.push_back("previous"); }
  int ShowMode() const override { return showMode; }
  void RequestAbort() override { log.push_back("abort"); }
  void EndRunningTransition() override { log.push_back("endTransition"); }
  bool HeavyTransition() const override { return heavyTransition; }
  COLORREF UserColour() const override { return userColour; }
  void SetUserColour(COLORREF colour) override { userColour = colour; }
  // Reading clears the flag, so a flag that was set is seen by one call; the next gets false until
  // a test sets it again.
  bool TakeIgnoreColourChange() override {
    bool was = ignoreColourChange;
    ignoreColourChange = false;
    return was;
  }
  void PostRedraw() override { log.push_back("redraw"); }
  void CloseDesktopMutex() override { log.push_back("closeDesktopMutex"); }
  void SetQuitting() override { log.push_back("quitting"); }
};

}  // namespace desk_test
