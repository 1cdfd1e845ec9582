// The main window's desktop integration, tray icon, quit, desktop input, commands and hook
// watchdog, in the smallest form that lets the show run: no tray icon, no hooks, no
// wallpaper watcher; the desktop colour is set and restored, Quit ends the program, and
// timer 2 finishes hiding the window. The full forms replace this file.
#include "app/main_dlg.h"
#include "settings/settings.h"
#include "display/colour_conversion.h"
#include "display/display_device.h"
#include "platform/user/system_params.h"

namespace {

constexpr UINT_PTR kHookTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
constexpr UINT kHideTimerDelay = 1000;
constexpr UINT kHookTimerDelay = 2000;

}  // namespace

void CMainDlg::SetWindowIcons() {}
void CMainDlg::AddTrayIcon() {}
void CMainDlg::RemoveTrayIcon() {}
void CMainDlg::WatchActiveDesktop() {}
void CMainDlg::InstallDesktopHooks() {}
void CMainDlg::RemoveDesktopHooks() {}
void CMainDlg::PostHookTest() {}
void CMainDlg::StartWallpaperWatcher() {}

void CMainDlg::StartHookTimers() {
  SetTimer(Handle(), kHideTimer, kHideTimerDelay, nullptr);
  SetTimer(Handle(), kHookTimer, kHookTimerDelay, nullptr);
}

// Timer 2 restores the window style and hides the window; without hooks there is nothing for
// the watchdog to check, so each timer stops at its first tick.
LRESULT CMainDlg::OnTimer(WPARAM id, LPARAM) {
  if (id == kHideTimer) {
    SetWindowLong(Handle(), GWL_EXSTYLE, savedExStyle_);
    MoveWindow(Handle(), 0, 0, 1, 1, FALSE);
    ShowWindow(Handle(), SW_HIDE);
  }
  echoCount_ = 0;
  KillTimer(Handle(), id);
  return 0;
}

void CMainDlg::ApplyKeyColourToDesktop() {
  if (engine_->device) engine_->device->ApplyKeyColour();
}

void CMainDlg::RestoreUserColour() {
  if (!engine_->device) return;
  const int element = COLOR_BACKGROUND;
  const COLORREF colour = ExchangeRedBlue(engine_->device->UserColour());
  SetSysColors(1, &element, &colour);
}

bool CMainDlg::HandleDesktopMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT CMainDlg::OnTrayNotify(WPARAM, LPARAM) { return 0; }
void CMainDlg::OnOptions() {}
void CMainDlg::OnHelp() {}

// Quit: the workers are woken to end, then the window closes.
void CMainDlg::OnQuit() {
  if (engine_->stopFlag) {
    quitting_ = true;
    closeRequests_ = 1;
  } else {
    engine_->stopFlag = true;
    CloseDesktopMutex();
    RemoveDesktopHooks();
    const ShowState state = state_;
    if (state != ShowState::AutoMoving) ++closeRequests_;
    WakeWorkersToStop();
  }
  SendMessage(WM_CLOSE_REQUEST, 0, 0);
  PostMessage(WM_CLOSE, 0, 0);
  ShowWindow(Handle(), SW_MINIMIZE);
}

LRESULT CMainDlg::OnCloseRequest(WPARAM, LPARAM) {
  if (++closeRequests_ > 1) SendMessage(WM_CLOSE, 0, 0);
  return 0;
}

LRESULT CMainDlg::OnMenuMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnFocusMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnMouseMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnWheelMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnResizeMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnDesktroyMessage(WPARAM, LPARAM) { return 0; }
LRESULT CMainDlg::OnTestMessage(WPARAM, LPARAM) {
  ++echoCount_;
  return 0;
}
