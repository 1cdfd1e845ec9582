/*
 * Reacts to two shell announcements by finding the desktop's windows again. A restarted shell has
 * new windows, so the watched view, the hooks and the tray icon that belonged to the old ones are
 * set up anew.
 */
#include "app/shell_events.h"

#include <strings.h>

#include "app/desktop_windows.h"
#include "app/hook_watchdog.h"
#include "app/messages.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"

namespace {
constexpr DWORD kEchoPauseMs = 100;
constexpr UINT kHideTimerDelayMs = 2000;
}  // namespace

void OnShellSettingChange(const char* section) {
  if (!section || ::strcasecmp(section, "ShellState") != 0) return;
  if (DesktopShowsHtml()) StartHtmlDesktopFinder();
}

void OnTaskbarCreated(HWND mainWindow, const CTrayIcon& trayIcon) {
  bool created = false;
  bool on = ActiveDesktopOn(&created);
  // Without an active desktop that was both created and switched on, the second watched window is
  // cleared.
  SetCat(created && on ? FindDesktopHtmlView() : NO_WINDOW);
  GetDog(FindDesktopIconView(), mainWindow);
  Sleep(kEchoPauseMs);
  PostMessage(mainWindow, g_msgQuorrelTest, 0, 0);
  SetTimer(mainWindow, kHideTimer, kHideTimerDelayMs, nullptr);
  trayIcon.Add();
}
