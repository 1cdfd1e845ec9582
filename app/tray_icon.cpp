/*
 * Describes the notification area icon in one record, filled once by the constructor and handed
 * unchanged to the shell for adding and deleting. The shell reports mouse events to the record's
 * window under the callback message, and OnNotify turns them into the menu or the options
 * callback.
 */
#include "app/tray_icon.h"

#include <cstdio>

std::vector<platform::shell::MenuItem> TrayMenuItems() {
  return {
      {kMenuOptions, "&Options", true}, {0, "", false}, {kMenuHelp, "&Help", false},
      {0, "", false},                   {kMenuQuit, "&Quit", false},
  };
}

CTrayIcon::CTrayIcon(HWND mainWindow) {
  record_.cbSize = NOTIFYICONDATA_V1_SIZE;
  record_.hWnd = mainWindow;
  record_.uID = kTrayIconId;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = kTrayCallbackMessage;
  // The handle field carries the resource number itself, not a loaded icon.
  record_.hIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(kTrayIconResource));
  std::snprintf(record_.szTip, sizeof(record_.szTip), "%s", "Vellora");
}

bool CTrayIcon::Add() const { return Shell_NotifyIcon(NIM_ADD, &record_) != FALSE; }

bool CTrayIcon::Delete() const { return Shell_NotifyIcon(NIM_DELETE, &record_) != FALSE; }

void CTrayIcon::OnNotify(WPARAM iconId, LPARAM mouseMessage, const std::function<void()>& options) const {
  if (iconId != kTrayIconId) return;
  if (mouseMessage == WM_RBUTTONUP) {
    POINT pointer = platform::shell::LastTrayPointer();
    // On Windows a tray menu stays open after a click elsewhere unless its owner window is in the
    // foreground first.
    SetForegroundWindow(record_.hWnd);
    platform::shell::TrackPopupMenu(TrayMenuItems(), platform::shell::TPM_NONOTIFY, pointer, record_.hWnd);
  } else if (mouseMessage == WM_LBUTTONDBLCLK) {
    if (options) options();
  }
}
