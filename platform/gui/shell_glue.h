// Internal: the desktop shell's tray icons and pop-up menus shown by the GUI. Active when the
// platform has its shell (platform/shell/shell.h); without it the GUI's tray functions are
// called directly.
#pragma once

#include "platform/user/user.h"

namespace platform::gui {

void InstallShellGlue();
void RemoveShellGlue();
// Shows the shell's icons and removes those it no longer has (GUI thread, at every sync).
void SyncShellTrayIcons();
// A click on a tray icon reaches its owner: through the shell when there is one.
void ReportTrayClick(HWND owner, UINT id, UINT callbackMessage, UINT mouseMessage, POINT at);

}  // namespace platform::gui
