// Keyboard focus (one window per thread), the pointer position, the cursor, and the walk from
// a window's client coordinates to the screen.
#include <strings.h>

#include <atomic>
#include <mutex>

#include "platform/user/controls/control.h"

namespace {

// Holds the focus separately for each thread, while the pointer position and cursor are shared by
// all threads under one mutex. The coordinate functions store nothing: they add up window places
// from a child to its top-level window on each call. Setting the pointer or cursor sends no
// message, whereas a change of focus informs the windows concerned.
thread_local HWND t_focus = nullptr;

struct PointerState {
  std::mutex lock;  // guards both fields
  POINT position{0, 0};
  HCURSOR cursor = nullptr;
};

PointerState& Pointer() {
  static PointerState* state = new PointerState();  // outlives every static destructor
  return *state;
}

bool IsChildWindow(HWND window) { return (GetWindowLong(window, GWL_STYLE) & WS_CHILD) != 0; }

// The screen position of the window's client origin.
bool ClientOrigin(HWND window, POINT& origin) {
  origin = POINT{0, 0};
  // A child at (10, 20) in a top-level window at (100, 50) gives (110, 70). The walk ends after
  // the first window without WS_CHILD, whose place is already on the screen.
  for (HWND at = window; at; at = IsChildWindow(at) ? GetParent(at) : nullptr) {
    RECT place{};
    if (!GetWindowRect(at, &place)) return false;
    origin.x += place.left;
    origin.y += place.top;
  }
  return true;
}

}  // namespace

HWND SetFocus(HWND window) {
  HWND previous = t_focus;
  if (window == previous) return previous;
  if (window && !IsWindow(window)) return nullptr;
  // Stored before any message goes out, so a handler that calls GetFocus already sees the new
  // window.
  t_focus = window;
  if (previous && IsWindow(previous)) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) {
    SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    char name[32] = {};
    GetClassName(window, name, sizeof name);
    // Only edits report the focus to their parent here.
    if (strcasecmp(name, WC_EDIT) == 0) platform::user::NotifyParent(window, EN_SETFOCUS);
  }
  return previous;
}

HWND GetFocus() {
  // A window destroyed while it had the focus is forgotten at the next query.
  if (t_focus && !IsWindow(t_focus)) t_focus = nullptr;
  return t_focus;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard guard(Pointer().lock);
  *point = Pointer().position;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard guard(Pointer().lock);
  Pointer().position = POINT{x, y};
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard guard(Pointer().lock);
  HCURSOR previous = Pointer().cursor;
  Pointer().cursor = cursor;
  return previous;
}

HCURSOR GetCursor() {
  std::lock_guard guard(Pointer().lock);
  return Pointer().cursor;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  POINT origin{};
  if (!point || !ClientOrigin(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  POINT origin{};
  if (!point || !ClientOrigin(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL GetWindowScreenRect(HWND window, RECT* rect) {
  if (!rect || !GetWindowRect(window, rect)) return FALSE;
  if (!IsChildWindow(window)) return TRUE;
  POINT origin{};
  // The rectangle is relative to the parent, so the parent's origin is added; the window's own
  // would count its place twice.
  if (!ClientOrigin(GetParent(window), origin)) return FALSE;
  rect->left += origin.x;
  rect->right += origin.x;
  rect->top += origin.y;
  rect->bottom += origin.y;
  return TRUE;
}

COLORREF SetControlTextColor(HDC paint, COLORREF colour) {
  // The HDC is in truth a pointer to a ControlPaint. The flag set below tells a chosen colour of 0
  // from no choice.
  auto* record = reinterpret_cast<ControlPaint*>(paint);
  if (!record) return 0;
  COLORREF previous = record->textColour;
  record->textColour = colour;
  record->textColourSet = true;
  return previous;
}
