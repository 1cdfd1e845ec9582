// The show's steps: every WM_ENGINE message is decided by the show's decisions
// (app/show_decision.h) against the show's state and carried out here, on the main thread.
#include <exception>

#include "app/engine_workers.h"
#include "app/main_dlg_desktop.h"
#include "app/show_decision.h"
#include "settings/settings.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"
#include "platform/desktop/process_desktop.h"

namespace {

constexpr DWORD kIntervalRestartPause = 500;

}  // namespace

LRESULT CMainDlg::OnEngine(WPARAM code, LPARAM argument) {
  std::lock_guard step(engineStepLock_);
  if (engine_->stopFlag) return 0;
  DesktopPort port(*this);
  CarryOut(port, DecideShow(SituationOf(port, settings_), EngineMessageEvent(code, argument)).actions);
  return 0;
}

void CMainDlg::RedrawPicture() {
  CEngineRecord& e = *engine_;
  bool redrawn = false;
  int showMode = 0;
  if (std::shared_ptr<CWallpaper> wallpaper = e.Wallpaper()) {
    CriticalSectionScope displayLock(&e.displayLock);
    try {
      redrawn = wallpaper->Redraw();
    } catch (const std::exception&) {  // no memory for the picture: nothing redrawn
    }
    showMode = wallpaper->showMode;
  }
  SendMessage(WM_ENGINE, ENG_SHOWN, redrawn ? showMode : 0);
}

void CMainDlg::RestartInterval() {
  engine_->intervalCancelEvent.Set();  // a running interval thread ends without reporting
  PauseBeforeInterval();
  engine_->intervalCancelEvent.Reset();
  StartIntervalThread();
}

void CMainDlg::PauseBeforeInterval() { Sleep(kIntervalRestartPause); }

void CMainDlg::StartIntervalThread() {
  TheShowReport().IntervalStarted(IntervalMilliseconds(settings_.interval, settings_.intervalUnit));
  engine_->StartThread(IntervalThread, THREAD_PRIORITY_NORMAL, false);
}

void CMainDlg::KeepSnapshot() { platform::desktop::ProcessDesktop().KeepScreenSnapshot(); }
