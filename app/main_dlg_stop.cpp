// Stopping and restarting the engine while the program runs, and making sure every worker has
// ended before the objects it uses go.
#include <cstdio>

#include "app/main_dlg.h"
#include "settings/settings.h"
#include "display/display_device.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

namespace {

constexpr DWORD kWakePause = 300;
constexpr DWORD kShortWakePause = 100;
// Real time granted to the workers to end once woken: a picture being decoded finishes first.
constexpr DWORD kWorkerEndRealMs = 20000;

}  // namespace

void CMainDlg::CreateDesktopMutex() { desktopMutex_ = CreateMutex(nullptr, TRUE, kDesktopMutex); }

void CMainDlg::CloseDesktopMutex() {
  if (HANDLE mutex = desktopMutex_.exchange(nullptr)) CloseHandle(mutex);
}

void CMainDlg::StopEngine() {
  std::lock_guard step(engineStepLock_);
  CEngineRecord& e = *engine_;
  e.stopFlag = true;
  CloseDesktopMutex();
  WakeWorkersToStop();
  EndWorkers();
  RestoreUserColour();
  e.SetWallpaper(nullptr);
  {
    CriticalSectionScope displayLock(&e.displayLock);
    if (e.device) e.device->HideOverlay();
  }
  KeepSnapshot();
}

void CMainDlg::WakeWorkersToStop() {
  CEngineRecord& e = *engine_;
  switch (state_.load()) {
    case ShowState::Changing:
      if (std::shared_ptr<CWallpaper> wallpaper = e.Wallpaper()) {
        try {
          wallpaper->RequestAbort();
        } catch (...) {
        }
      }
      e.changeEvent.Set();
      Sleep(kWakePause);
      e.moveEvent.Set();
      Sleep(kWakePause);
      e.panOnce = false;
      e.panEvent.Set();
      Sleep(kWakePause);
      break;
    case ShowState::AutoMoving:
      e.moveStopRequest = true;
      e.autoMoveRunning = true;
      settings_.alwaysActive = true;  // in memory only: a later focus change does not suspend the worker
      if (HANDLE thread = e.autoMoveThread.load()) ResumeThread(thread);
      e.moveEvent.Set();
      Sleep(kWakePause);
      e.changeEvent.Set();
      Sleep(kWakePause);
      e.panEvent.Set();
      Sleep(kWakePause);
      break;
    case ShowState::Idle:
    case ShowState::Panning:
      e.panOnce = false;
      e.changeEvent.Set();
      Sleep(kWakePause);
      e.moveEvent.Set();
      Sleep(kWakePause);
      e.panEvent.Set();
      Sleep(kWakePause);
      break;
  }
  e.intervalCancelEvent.Set();
  Sleep(kShortWakePause);
  e.idleEvent.Set();
  Sleep(kShortWakePause);
}

// The pauses above are what the workers normally need; this makes sure of it, so that no
// worker still uses the wallpaper object or the surfaces when they go. A suspended auto-move
// worker is resumed, since it could not end otherwise.
void CMainDlg::EndWorkers() {
  CEngineRecord& e = *engine_;
  e.stopFlag = true;
  e.moveStopRequest = true;
  if (std::shared_ptr<CWallpaper> wallpaper = e.Wallpaper()) wallpaper->RequestAbort();
  e.ResumeAutoMoveCompletely();
  e.changeEvent.Set();
  e.moveEvent.Set();
  e.panEvent.Set();
  e.intervalCancelEvent.Set();
  e.idleEvent.Set();
  if (!e.WaitForThreads(CEngineRecord::ThreadKind::Worker, kWorkerEndRealMs)) std::fputs("vellora: a worker thread did not end\n", stderr);
  e.autoMoveThread = nullptr;
}

void CMainDlg::RestartEngine() {
  std::lock_guard step(engineStepLock_);
  CEngineRecord& e = *engine_;
  e.stopFlag = false;
  CreateDesktopMutex();
  {
    CriticalSectionScope displayLock(&e.displayLock);
    if (e.device && e.device->ShowOverlay()) {
      ApplyKeyColourToDesktop();
      std::shared_ptr<CWallpaper> wallpaper = e.MakeWallpaper(Handle());
      wallpaper->ScanFolder(settings_.folder);
      e.SetWallpaper(std::move(wallpaper));
    }
  }
  state_ = ShowState::Idle;
  pending_ = PendingChange::None;
  retryArmed_ = false;
  optionsOpen_ = false;
  ownColourChange_ = 0;
  e.changeEvent.Reset();
  e.moveEvent.Reset();
  e.intervalCancelEvent.Reset();
  e.idleEvent.Reset();
  e.panEvent.Reset();
  e.moveStopRequest = false;
  ResetPanRequest();
  StartWorkers();
  state_ = ShowState::Changing;
  e.changeEvent.Set();
}
