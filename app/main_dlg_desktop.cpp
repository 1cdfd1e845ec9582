// The main window's desktop integration, tray icon, quit, desktop input, commands and hook
// watchdog: the main window's messages handed to the desktop handlers, which reach the
// engine through CMainDlg's realisation of CDesktopPort.
#include <strings.h>

#include "app/main_dlg_desktop.h"
#include "app/desktop_colour.h"
#include "app/desktop_input.h"
#include "app/desktop_port.h"
#include "app/desktop_session.h"
#include "app/desktop_windows.h"
#include "app/hook_watchdog.h"
#include "app/messages.h"
#include "app/main_dlg.h"
#include "settings/settings.h"
#include "app/shell_events.h"
#include "app/show_report.h"
#include "app/show_status.h"
#include "app/tray_commands.h"
#include "app/tray_icon.h"
#include "app/wallpaper_watcher.h"
#include "display/colour_conversion.h"
#include "display/display_device.h"
#include "engine/wallpaper.h"
#include "hooklib/zindel.h"
#include "platform/user/system_params.h"
#include "transitions/runner.h"

namespace {
// Both delays are in milliseconds, so the hide timer first ticks about a second before the hook
// timer does.
constexpr UINT kHideTimerDelay = 1000;
constexpr UINT kHookTimerDelay = 2000;
}  // namespace

// Quit while the engine was stopped: the wallpaper watcher ends (an open question closes).
void CMainDlg::DesktopPort::SetQuitting() {
  w_.quitting_ = true;
  if (w_.desktop_ && w_.desktop_->watcher) w_.desktop_->watcher->Quit();
}

// The handlers are made at the first call and shared afterwards, whether AddTrayIcon or
// StartWallpaperWatcher comes first. The window handle and the engine record must exist by then,
// because the Desktop constructor copies the handle into several handlers and its port binds a
// reference to the record.
CMainDlg::Desktop& CMainDlg::DesktopHandlers() {
  if (!desktop_) desktop_ = std::make_unique<Desktop>(*this);
  return *desktop_;
}

void CMainDlg::SetWindowIcons() {}  // the icon (resource 128) is the GUI's; the virtual desktop draws none

void CMainDlg::AddTrayIcon() { DesktopHandlers().tray.Add(); }

void CMainDlg::RemoveTrayIcon() {
  // A second call ends here, since the first one leaves desktop_ null.
  if (!desktop_) return;
  desktop_->tray.Delete();
  // The watcher goes while the other handlers still stand. The desktop_ reset then empties the
  // pointer before it destroys them, so a message arriving meanwhile finds null and is dropped by
  // its handler.
  desktop_->watcher.reset();  // ends the watcher thread (quitting is set)
  desktop_.reset();
}

// The leading :: picks the free function; without it the method would call itself.
void CMainDlg::WatchActiveDesktop() { ::WatchActiveDesktop(); }

// The icon view is the window to hook and the main window is passed along with it;
// RemoveDesktopHooks makes the same call with two nulls.
void CMainDlg::InstallDesktopHooks() { GetDog(FindDesktopIconView(), Handle()); }

void CMainDlg::RemoveDesktopHooks() { GetDog(nullptr, nullptr); }

// Posting returns at once, so the main thread does not wait for the desktop's icon view.
void CMainDlg::PostHookTest() { ::PostMessage(FindDesktopIconView(), g_msgQuorrelTest, 0, 0); }

void CMainDlg::StartHookTimers() {
  SetTimer(Handle(), kHideTimer, kHideTimerDelay, nullptr);
  SetTimer(Handle(), kHookTimer, kHookTimerDelay, nullptr);
}

void CMainDlg::StartWallpaperWatcher() {
  Desktop& desktop = DesktopHandlers();
  // The actions are, in order, stop, restart and the question. The watcher is stored before Start,
  // so SetQuitting can already find it when its thread begins to run.
  desktop.watcher = std::make_unique<CWallpaperWatcher>(
      settings_, CWallpaperWatcher::Actions{[this] {
                                              // The engine stops first, so that a step still under
                                              // way cannot report a picture after NothingShown.
                                              StopEngine();
                                              TheShowReport().NothingShown();
                                              TheShowReport().SetPaused(true);
                                            },
                                            [this] {
                                              // The pause is cleared before the restart, so that
                                              // what the new workers report does not fall into a
                                              // show still marked as paused.
                                              TheShowReport().SetPaused(false);
                                              RestartEngine();
                                            },
                                            [this] { return AskDisableQuestion(settings_); }});
  desktop.watcher->Start();
}

void CMainDlg::ApplyKeyColourToDesktop() {
  // Device and handlers are tested separately, because either can be absent while the other
  // exists.
  if (engine_->device) engine_->device->ApplyKeyColour();
  if (desktop_) {
    desktop_->colour.Reset();
    desktop_->commands.ForgetOptions();
  }
}

void CMainDlg::RestoreUserColour() {
  if (!engine_->device) return;
  // The device keeps the colour with red and blue in the opposite order to a COLORREF
  // (0x00BBGGRR): a stored 0x00FF0000, pure red, becomes 0x000000FF.
  SetDesktopColour(ExchangeRedBlue(engine_->device->UserColour()));
}

// Colour changes, shell settings and a new taskbar, before the message table; not handled
// while the engine is stopped.
bool CMainDlg::HandleDesktopMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  // The number is given out by the system at run time, the same for every program that registers
  // this name, so it cannot be a constant in the message table. It is fetched once, at the first
  // call.
  static const UINT taskbarCreated = RegisterWindowMessage(platform::shell::kTaskbarCreatedMessage);
  if (!desktop_ || engine_->stopFlag) return false;
  // The result is zeroed even for a message that then returns false, so the caller may use it only
  // on true.
  result = 0;
  if (message == WM_SYSCOLORCHANGE) {
    desktop_->colour.OnSysColorChange();
    return true;
  }
  if (message == WM_WININICHANGE) {
    // For this message lParam points to the name of the changed section, or is null; it is passed
    // on as it came and is valid only during the call.
    OnShellSettingChange(reinterpret_cast<const char*>(lParam));
    return true;
  }
  if (message == taskbarCreated) {
    // A newly created taskbar knows none of the earlier icons, so the tray object is handed over
    // with the window.
    OnTaskbarCreated(Handle(), desktop_->tray);
    return true;
  }
  return false;
}

LRESULT CMainDlg::OnTrayNotify(WPARAM iconId, LPARAM mouseMessage) {
  if (desktop_) desktop_->tray.OnNotify(iconId, mouseMessage, [this] { OnOptions(); });
  return 0;
}

// The tray's callback and the desktop input's callback both end here, so this one test covers
// them.
void CMainDlg::OnOptions() {
  if (desktop_) desktop_->commands.OnOptions();
}

void CMainDlg::OnHelp() {
  if (desktop_) desktop_->commands.OnHelp();
}

void CMainDlg::OnQuit() {
  if (desktop_) desktop_->commands.OnQuit();
}

LRESULT CMainDlg::OnCloseRequest(WPARAM, LPARAM) {
  if (desktop_) desktop_->commands.OnCloseRequest();
  return 0;
}

LRESULT CMainDlg::OnMenuMessage(WPARAM command, LPARAM) {
  if (!desktop_) return 0;
  // The lock is compared before and after, because the command itself decides whether to change
  // it; a command that leaves it alone reports nothing.
  const bool wasLocked = settings_.locked;
  desktop_->input.OnMenu(command);
  if (settings_.locked != wasLocked) TheShowReport().SetLocked(settings_.locked);
  return 0;
}

LRESULT CMainDlg::OnFocusMessage(WPARAM deactivated, LPARAM) {
  if (desktop_) desktop_->input.OnFocus(deactivated);
  return 0;
}

LRESULT CMainDlg::OnMouseMessage(WPARAM keys, LPARAM position) {
  if (desktop_) desktop_->input.OnMouse(keys, position);
  return 0;
}

LRESULT CMainDlg::OnWheelMessage(WPARAM wheel, LPARAM position) {
  if (desktop_) desktop_->input.OnWheel(wheel, position);
  return 0;
}

LRESULT CMainDlg::OnMainThreadCall(WPARAM, LPARAM call) {
  // This is the main thread's end of CMainThreadCalls::Ask: the work travels in lParam and runs
  // here, between other messages.
  if (desktop_) desktop_->calls.Run(call);
  return 0;
}

std::string CMainDlg::StatusFields() const {
  // The local shared pointer keeps the wallpaper alive while its fields are read, even if the
  // engine lets go of it on another thread. It can be null, and is passed on as null.
  const std::shared_ptr<CWallpaper> wallpaper = engine_->Wallpaper();
  return platform::user::EncodeFields(ShowStatusFields(
      {state_.load(), settings_.locked, wallpaper.get(), settings_.interval, settings_.intervalUnit, TheShowReport().Now()}));
}

LRESULT CMainDlg::OnResizeMessage(WPARAM, LPARAM) {
  if (desktop_) desktop_->input.OnResize();
  return 0;
}

LRESULT CMainDlg::OnDesktroyMessage(WPARAM which, LPARAM) {
  if (desktop_) desktop_->input.OnDesktroy(which);
  return 0;
}

LRESULT CMainDlg::OnTestMessage(WPARAM, LPARAM) {
  if (desktop_) desktop_->watchdog.OnEcho();
  return 0;
}

LRESULT CMainDlg::OnTimer(WPARAM id, LPARAM) {
  if (desktop_) desktop_->watchdog.OnTimer(id, savedExStyle_);
  return 0;
}
