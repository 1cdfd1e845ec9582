// Painting of windows: an invalidated window gets one WM_PAINT in its queue, however often it
// was invalidated before it painted; BeginPaint validates it again. Windows here draw their
// pixels through DirectDraw (a primary surface with a clipper bound to the window), so the
// paint context is null.
#pragma once

#include "platform/user/user.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the whole client area
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Callable from any thread. A null rectangle means the whole window; `erase` asks BeginPaint
// to send WM_ERASEBKGND first. FALSE for a window that does not exist.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Only on the window's thread: validates the window, sends WM_ERASEBKGND when an erase was
// asked for, and fills `paint`.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
