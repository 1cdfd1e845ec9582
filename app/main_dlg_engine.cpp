// The show's steps: every WM_ENGINE message is decided here, on the main thread, against the
// show's state.
#include "app/engine_workers.h"
#include "app/main_dlg.h"
#include "settings/settings.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"
#include "platform/desktop/process_desktop.h"

namespace {

constexpr DWORD kIntervalRestartPause = 500;

bool FitsTheScreen(LPARAM mode) { return mode == engine::kModeFits || mode == engine::kModeShrunk; }

}  // namespace

LRESULT CMainDlg::OnEngine(WPARAM code, LPARAM argument) {
  std::lock_guard step(engineStepLock_);
  if (engine_->stopFlag) return 0;
  if (kickPending_.exchange(false)) {
    state_ = ShowState::Changing;
    engine_->changeEvent.Set();
    return 0;
  }
  switch (code) {
    case ENG_SHOWN: OnShown(argument); break;
    case ENG_MOVE_DONE: OnMoveDone(); break;
    case ENG_IDLE: OnIdle(); break;
    case ENG_INTERVAL: OnInterval(); break;
    case ENG_REDRAW: OnRedraw(); break;
    default: break;
  }
  return 0;
}

void CMainDlg::OnShown(LPARAM showMode) {
  CEngineRecord& e = *engine_;
  state_ = ShowState::Idle;
  e.panRequest.dx = 0;
  e.panRequest.dy = 0;
  if (showMode > engine::kModeShrunk) return;
  if (showMode == 0) {
    // Nothing was shown: one retry at once; every further one counts as user activity, so
    // that the change that finally succeeds is followed by the idle watch.
    if (!retryArmed_) {
      e.changeEvent.Set();
      retryArmed_ = true;
      return;
    }
    e.intervalCancelEvent.Set();
    e.lastActivity = EngineNow();
    pending_ = PendingChange::UserActive;
    state_ = ShowState::Changing;
    e.changeEvent.Set();
    return;
  }
  retryArmed_ = false;
  ++picturesShown_;
  KeepSnapshot();
  if (FitsTheScreen(showMode)) {
    e.panOnce = true;
    if (pending_ == PendingChange::UserActive) {
      e.lastActivity = EngineNow();
      e.idleEvent.Set();
      state_ = ShowState::Idle;
      pending_ = PendingChange::None;
      return;
    }
    e.intervalCancelEvent.Set();
    state_ = ShowState::Idle;
    pending_ = PendingChange::None;
    StartIntervalAfterPause();
    return;
  }
  // Larger than the screen.
  if (pending_ == PendingChange::UserActive) {
    e.lastActivity = EngineNow();
    e.idleEvent.Set();
    e.panEvent.Set();
    state_ = ShowState::Panning;
    e.panOnce = false;
    pending_ = PendingChange::None;
    return;
  }
  e.panOnce = true;
  if (settings_.autoMove) {
    state_ = ShowState::AutoMoving;
    e.moveEvent.Set();
  } else {
    state_ = ShowState::Idle;
  }
  e.intervalCancelEvent.Set();
  pending_ = PendingChange::None;
  StartIntervalAfterPause();  // the interval also runs while the picture moves
}

void CMainDlg::OnMoveDone() {
  if (std::shared_ptr<CWallpaper> wallpaper = engine_->Wallpaper()) wallpaper->NextPicture();
  state_ = ShowState::Changing;
  pending_ = PendingChange::None;
  engine_->changeEvent.Set();
}

void CMainDlg::OnIdle() {
  if (state_ == ShowState::Changing) {
    pending_ = PendingChange::None;
    return;
  }
  if (state_ == ShowState::Panning) {
    engine_->panOnce = true;
    engine_->panEvent.Reset();
  }
  if (settings_.autoMove) {
    state_ = ShowState::AutoMoving;
    engine_->moveEvent.Set();
  }
  pending_ = PendingChange::None;
  RestartInterval();
}

void CMainDlg::OnInterval() {
  CEngineRecord& e = *engine_;
  if (settings_.locked) {
    e.intervalCancelEvent.Reset();
    StartIntervalThread();
    return;
  }
  switch (state_.load()) {
    case ShowState::AutoMoving:
      if (!e.autoMoveRunning && !settings_.alwaysActive) {
        // A movement that nobody has woken is not interrupted.
        e.intervalCancelEvent.Reset();
        StartIntervalThread();
      } else {
        pending_ = PendingChange::ChangeAfterMove;
        e.moveStopRequest = true;  // ENG_MOVE_DONE brings the next picture
      }
      return;
    case ShowState::Changing:
      return;
    case ShowState::Panning:
      e.panOnce = false;
      [[fallthrough]];
    case ShowState::Idle:
      if (std::shared_ptr<CWallpaper> wallpaper = e.Wallpaper()) wallpaper->NextPicture();
      state_ = ShowState::Changing;
      pending_ = PendingChange::None;
      e.changeEvent.Set();
      return;
  }
}

void CMainDlg::OnRedraw() {
  CEngineRecord& e = *engine_;
  if (state_ == ShowState::AutoMoving) {
    // A running movement is ended instead: the next picture follows.
    if (!e.autoMoveRunning.exchange(true)) {
      if (HANDLE thread = e.autoMoveThread.load()) ResumeThread(thread);
    }
    e.moveStopRequest = true;
    return;
  }
  e.intervalCancelEvent.Set();
  e.panOnce = true;
  state_ = ShowState::Changing;
  bool redrawn = false;
  int showMode = 0;
  if (std::shared_ptr<CWallpaper> wallpaper = e.Wallpaper()) {
    CriticalSectionScope displayLock(&e.displayLock);
    try {
      redrawn = wallpaper->Redraw();
    } catch (...) {
    }
    showMode = wallpaper->showMode;
  }
  SendMessage(WM_ENGINE, ENG_SHOWN, redrawn ? showMode : 0);
}

void CMainDlg::RestartInterval() {
  engine_->intervalCancelEvent.Set();  // a running interval thread ends without reporting
  StartIntervalAfterPause();
}

void CMainDlg::StartIntervalAfterPause() {
  Sleep(kIntervalRestartPause);
  engine_->intervalCancelEvent.Reset();
  StartIntervalThread();
}

void CMainDlg::StartIntervalThread() { engine_->StartThread(IntervalThread, THREAD_PRIORITY_NORMAL, false); }

void CMainDlg::KeepSnapshot() { platform::desktop::ProcessDesktop().KeepScreenSnapshot(); }
