// The shell's announcements while the show runs: a changed "ShellState" and a restarted
// shell ("TaskbarCreated").
#pragma once

#include "app/tray_icon.h"

// WM_WININICHANGE with its section name (null for none).
void OnShellSettingChange(const char* section);
// "TaskbarCreated": the second watched window again, new hooks on the new icon view, a TEST
// echo to the main window itself, timer 2 again and the tray icon again.
void OnTaskbarCreated(HWND mainWindow, const CTrayIcon& trayIcon);
