// The program's icon in the notification area and its menu (menu 148).
#pragma once

#include <functional>
#include <vector>

#include "platform/shell/shell.h"

inline constexpr UINT kTrayIconId = 100;
inline constexpr UINT kTrayCallbackMessage = WM_USER + 201;  // 1225
inline constexpr UINT kTrayIconResource = 128;
inline constexpr UINT kTrayMenuResource = 148;
inline constexpr UINT kMenuOptions = 32771;
inline constexpr UINT kMenuHelp = 32772;
inline constexpr UINT kMenuQuit = 32774;

// The first pop-up of menu 148: "&Options" (default, bold), separator, "&Help", separator, "&Quit".
std::vector<platform::shell::MenuItem> TrayMenuItems();

class CTrayIcon {
 public:
  explicit CTrayIcon(HWND mainWindow);

  const NOTIFYICONDATA& Record() const { return record_; }
  // Adds the icon with the record (at start and after a shell restart); false when the
  // notification area refuses it (not retried until the shell restarts).
  bool Add() const;
  bool Delete() const;
  // WM_TRAY_NOTIFY: the menu on a right-button release, Options on a double click.
  void OnNotify(WPARAM iconId, LPARAM mouseMessage, const std::function<void()>& options) const;

 private:
  NOTIFYICONDATA record_{};
};
