// What the window manager and other programs say about the desktop through root window
// properties: the work area, the active window, desktop windows of other programs.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "platform/wintypes.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

// _NET_WORKAREA of the current desktop; the whole screen when absent or malformed.
RECT ReadWorkArea(XConnection& connection);
// _NET_ACTIVE_WINDOW; None when absent.
Window ReadActiveWindow(XConnection& connection);
// True when the window says it is a desktop (_NET_WM_WINDOW_TYPE_DESKTOP).
bool IsDesktopTypeWindow(XConnection& connection, Window window);
// A viewable desktop window of another program that covers most of the root window (itself a
// child of the root, or the client inside a window manager's frame); None when there is none.
Window FindCoveringDesktopWindow(XConnection& connection);
// The desktop is the active window: nothing is active, or the root or a desktop window is.
bool DesktopIsActive(XConnection& connection, Window active);
// The bare desktop has the keyboard: no client window is active (_NET_ACTIVE_WINDOW absent,
// None or the root) and the input focus is the root, none, or follows the pointer.
bool DesktopHasKeyboardFocus(XConnection& connection);

}  // namespace platform::x11
