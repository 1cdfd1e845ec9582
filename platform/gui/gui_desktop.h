// The GUI realisation of the desktop's user interface (wxWidgets on GTK): dialogs built from
// their templates as real widgets, message boxes, the folder chooser, link opening, the tray
// icon and its pop-up menu. The platform's message queue of the GUI thread runs inside the
// toolkit's loop, so posted messages, timers and the show go on while a dialog is open.
#pragma once

#include <string>
#include <vector>

#include "platform/user/user.h"

namespace platform::gui {

// Starts the toolkit on the calling thread (which becomes the GUI thread) and installs every
// presenter, when a display answers and VELLORA_DESKTOP does not ask for the virtual desktop.
// False leaves the virtual desktop's dialogs and boxes, which never block.
bool StartGuiDesktop();
// Removes the presenters and ends the toolkit (GUI thread).
void StopGuiDesktop();
bool GuiDesktopRunning();

// Brings every widget in line with its control's state now (GUI thread); the realisation also
// does it whenever the toolkit is idle.
void SyncViews();
// Runs the toolkit's pending events for at most `milliseconds` (GUI thread; for tests).
void PumpEvents(int milliseconds);
// What the widget of a window shows (GUI thread; for tests): whether it is on screen, where
// (screen pixels), and for a tab control its titles and the page shown.
bool ViewShown(HWND window);
bool ViewScreenRect(HWND window, RECT* rect);
std::vector<std::string> ViewTabTitles(HWND tabControl);
// A screen point inside item `item` of a check list, scrolled into view first; false when the
// item is not shown.
bool ViewListItemPoint(HWND list, int item, POINT* at);
int ViewSelectedTab(HWND tabControl);
// How many of the toolkit's top-level windows are shown now (GUI thread; for tests).
int ShownToolkitWindows();

// ---- Tray icon and pop-up menu ----------------------------------------------------------
// One notification-area icon per (owner, id): a click posts `callbackMessage` to the owner
// with wParam the id and lParam WM_RBUTTONUP, WM_LBUTTONDBLCLK or WM_LBUTTONUP, after moving
// the platform's pointer to the click.
bool ShowTrayIcon(HWND owner, UINT id, UINT callbackMessage, UINT iconResource, const std::string& tip);
bool RemoveTrayIcon(HWND owner, UINT id);
struct PopupItem {
  UINT id = 0;  // 0: a separator
  std::string text;
  bool isDefault = false;  // shown bold
};
// Shows a pop-up menu at the pointer and answers the chosen id, 0 when dismissed.
UINT PresentPopupMenu(const std::vector<PopupItem>& items);
// The texts of the last menu shown, as the toolkit shows them (bold ones in <b>…</b>).
std::vector<std::string> LastMenuMarkup();

}  // namespace platform::gui
