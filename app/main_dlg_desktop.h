// The desktop's handlers that the main window holds, and its realisation of CDesktopPort over
// its own fields and its engine record. Included where CMainDlg is made and destroyed.
#pragma once

#include <memory>

#include "app/desktop_colour.h"
#include "app/desktop_input.h"
#include "app/desktop_port.h"
#include "app/desktop_session.h"
#include "app/hook_watchdog.h"
#include "app/command_settings.h"
#include "app/main_thread_calls.h"
#include "app/notch_requests.h"
#include "app/show_report.h"
#include "app/main_dlg.h"
#include "app/options_sheet_run.h"
#include "app/tray_commands.h"
#include "app/tray_icon.h"
#include "app/wallpaper_watcher.h"
#include "display/colour_conversion.h"
#include "display/display_device.h"
#include "engine/wallpaper.h"
#include "platform/user/system_params.h"
#include "transitions/runner.h"

// CDesktopPort over the main window's fields and its engine record.
class CMainDlg::DesktopPort : public CDesktopPort {
 public:
  // The port has no state of its own, so the one OnEngine makes for a step and the one Desktop
  // keeps act on the same fields. The engine record is bound once and must outlive the port.
  explicit DesktopPort(CMainDlg& window) : w_(window), e_(*window.engine_) {}

  ShowState State() const override { return w_.state_.load(); }
  void SetState(ShowState state) override { w_.state_ = state; }
  PendingChange Pending() const override { return w_.pending_.load(); }
  void SetPending(PendingChange pending) override { w_.pending_ = pending; }
  bool KickPending() const override { return w_.kickPending_.load(); }
  void SetKickPending() override { w_.kickPending_ = true; }
  void ClearKickPending() override { w_.kickPending_ = false; }
  bool RetryArmed() const override { return w_.retryArmed_.load(); }
  void SetRetryArmed(bool armed) override { w_.retryArmed_ = armed; }
  bool StopFlag() const override { return e_.stopFlag; }
  void SetStopFlag() override { e_.stopFlag = true; }
  void SetPanOnce(bool on) override { e_.panOnce = on; }
  // This wakes nobody: the step has to be in place before Signal(EngineEvent::Pan) lets a worker
  // read it.
  void SetPanStep(LONG dx, LONG dy) override {
    e_.panRequest.dx = dx;
    e_.panRequest.dy = dy;
  }
  void RequestMoveStop() override { e_.moveStopRequest = true; }
  bool AutoMoveRunning() const override { return e_.autoMoveRunning; }
  void SetAutoMoveRunning(bool running) override { e_.autoMoveRunning = running; }
  void TouchActivity() override { e_.lastActivity = EngineNow(); }
  RECT WorkArea() const override { return e_.workArea; }
  // Refreshes the stored copy that WorkArea returns; WorkArea itself does not ask the system.
  void ReadWorkArea() override { SystemParametersInfo(SPI_GETWORKAREA, 0, &e_.workArea, 0); }
  void Signal(EngineEvent event) override {
    switch (event) {
      case EngineEvent::Change: e_.changeEvent.Set(); break;
      case EngineEvent::Move: e_.moveEvent.Set(); break;
      case EngineEvent::IntervalCancel:
        e_.intervalCancelEvent.Set();
        // A cancelled interval thread ends without reporting, so the end of the interval is told
        // to the show report here.
        TheShowReport().IntervalEnded();
        break;
      case EngineEvent::Pan: e_.panEvent.Set(); break;
      case EngineEvent::Idle: e_.idleEvent.Set(); break;
    }
  }
  void Reset(EngineEvent event) override {
    switch (event) {
      case EngineEvent::Change: e_.changeEvent.Reset(); break;
      case EngineEvent::Move: e_.moveEvent.Reset(); break;
      // A cancel left set would also end the next interval thread, so it is reset before a new one
      // starts, as RestartInterval does. Nothing is reported here, the end having been told when
      // it was signalled.
      case EngineEvent::IntervalCancel: e_.intervalCancelEvent.Reset(); break;
      case EngineEvent::Pan: e_.panEvent.Reset(); break;
      case EngineEvent::Idle: e_.idleEvent.Reset(); break;
    }
  }
  void WakeAutoMove() override {
    // The exchange returns the old value, so just the caller that turns false into true resumes
    // the thread. Of two calls in a row, the first gets false and resumes, the second gets true
    // and does nothing; the suspend count drops once.
    if (!e_.autoMoveRunning.exchange(true)) {
      if (HANDLE thread = e_.autoMoveThread.load()) ResumeThread(thread);
    }
  }
  void PauseBeforeInterval() override { w_.PauseBeforeInterval(); }
  void StartIntervalThread() override { w_.StartIntervalThread(); }
  void CountShownPicture() override {
    ++w_.picturesShown_;
    // The temporary shared pointer lives to the end of this statement, so the raw pointer is good
    // for the call and no longer.
    TheShowReport().PictureShown(e_.Wallpaper().get());
  }
  void KeepSnapshot() override { w_.KeepSnapshot(); }
  void RedrawPicture() override { w_.RedrawPicture(); }
  DWORD SuspendAutoMove() override {
    HANDLE thread = e_.autoMoveThread.load();
    // SuspendThread returns the suspend count from before the call: 0 for a running thread, 1 for
    // one suspended once. A missing thread gives -1, the same value as a failed call, so callers
    // have one failure case.
    return thread ? SuspendThread(thread) : static_cast<DWORD>(-1);
  }
  DWORD ResumeAutoMove() override {
    HANDLE thread = e_.autoMoveThread.load();
    // Here too the count is the one before the call: 1 means the thread now runs, 2 means it is
    // still suspended once.
    return thread ? ResumeThread(thread) : static_cast<DWORD>(-1);
  }
  void NextPicture() override {
    if (auto wallpaper = e_.Wallpaper()) wallpaper->NextPicture();
  }
  void PreviousPicture() override {
    if (auto wallpaper = e_.Wallpaper()) wallpaper->PreviousPicture();
  }
  int ShowMode() const override {
    auto wallpaper = e_.Wallpaper();
    // Without a wallpaper the mode is 0, the value RedrawPicture also reports when nothing was
    // redrawn.
    return wallpaper ? wallpaper->showMode : 0;
  }
  void RequestAbort() override {
    if (auto wallpaper = e_.Wallpaper()) {
      try {
        wallpaper->RequestAbort();
      } catch (...) {
      }
    }
  }
  void EndRunningTransition() override { RequestAbort(); }
  bool HeavyTransition() const override { return transitions::HeavyTransitionFlag() != 0; }
  // Callers see a COLORREF while the device keeps red and blue exchanged; SetUserColour converts
  // the other way, so a colour set and read again is unchanged. With no device the answer is 0,
  // which is black.
  COLORREF UserColour() const override { return e_.device ? ExchangeRedBlue(e_.device->UserColour()) : 0; }
  void SetUserColour(COLORREF colour) override {
    if (e_.device) e_.device->SetUserColour(ExchangeRedBlue(colour));
  }
  // Reading and clearing are one atomic step, so a flag set once excuses one colour change; the
  // next call gets false.
  bool TakeIgnoreColourChange() override { return e_.ignoreColourChange.exchange(false); }
  // The redraw comes back as an engine message and is decided as a step of its own, whereas
  // RedrawPicture draws within the current one.
  void PostRedraw() override { e_.PostEngine(ENG_REDRAW, 0); }
  void CloseDesktopMutex() override { w_.CloseDesktopMutex(); }
  void SetQuitting() override;

 private:
  CMainDlg& w_;
  CEngineRecord& e_;
};

// Everything of the desktop the main window holds, made at its start.
struct CMainDlg::Desktop {
  // The session's answerers capture members that are built after it. Work given to calls.Ask runs
  // through OnMainThreadCall, which needs desktop_ to be set, so it cannot touch them before
  // construction is complete. The status answerer runs without Ask and uses the window alone.
  explicit Desktop(CMainDlg& window)
      : session(CDesktopSession::Answerers{
            [&window] { return window.StatusFields(); },
            [this, &window](bool next) -> std::optional<std::string> {
              // The command is played as a wheel notch at position 0, so it passes through the
              // same input handler as the real wheel. If Ask brings back no answer,
              // kNotchUnanswered is returned instead.
              const WPARAM wheel = next ? kNotchDown : kNotchUp;
              return calls.Ask(window.Handle(), [this, wheel] { return NotchEffectWord(input.OnWheel(wheel, 0)); })
                  .value_or(kNotchUnanswered);
            },
            [this, &window] {
              return calls.Ask(window.Handle(), [&window] {
                return RunningSettingsFields(window.settings_, window.engine_->Wallpaper().get());
              });
            },
            [this, &window](const std::string& fields) {
              // The fields are copied into the work, which therefore does not depend on the
              // caller's string still existing when the main thread gets to it.
              return calls.Ask(window.Handle(),
                               [&window, fields] { return ApplyCommandSettings(window.settings_, window, fields); });
            },
            [this, &window] {
              return calls.Ask(window.Handle(), [this] {
                // Before StartWallpaperWatcher there is no watcher, and the answer is then "not
                // paused" as well.
                return std::string(watcher && watcher->RequestResume() ? "resuming" : "not paused");
              });
            }}),
        port(window),
        input(port, window.settings_, [&window] { window.OnOptions(); }),
        colour(port),
        tray(window.Handle()),
        commands(port, window.Handle()),
        watchdog(window.Handle()) {
    // Each call of the factory makes a new runner, with the main window as the options host; the
    // handle it is offered is not used.
    commands.SetSheetFactory(
        [&window](HWND) { return std::make_unique<COptionsSheetRunner>(window.settings_, window); });
  }
  // What the command tool asks of the main thread; outlives the session's listener, which asks it.
  CMainThreadCalls calls;
  CDesktopSession session;
  // Members are built in the order declared, so the port stands before input, colour and commands
  // take a reference to it, and is destroyed after them.
  DesktopPort port;
  CDesktopInput input;
  CDesktopColour colour;
  CTrayIcon tray;
  CTrayCommands commands;
  CHookWatchdog watchdog;
  // Null until StartWallpaperWatcher. As the last member it is destroyed first, while the handlers
  // above still exist.
  std::unique_ptr<CWallpaperWatcher> watcher;
};

