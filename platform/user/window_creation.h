// Internal: windows with a C++ object behind them.
#pragma once

#include "platform/user/user.h"

namespace platform::user {

class Window;

struct CreateRequest {
  DWORD exStyle = 0;
  LPCSTR className = nullptr;
  LPCSTR title = nullptr;
  DWORD style = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  // The procedure of the window instead of its class's (the class's stays reachable through
  // ClassProcedure), and the object it serves.
  WNDPROC procedure = nullptr;
  Window* object = nullptr;
};

HWND CreateWindowFor(const CreateRequest& request);
Window* AttachedObject(HWND window);
// Puts an object behind an existing window (subclassing); false for a bad handle.
bool AttachObject(HWND window, Window* object);
void DetachObject(HWND window);
WNDPROC ClassProcedure(HWND window);
// Whether EndDialog was called for the window.
bool IsDialogEnded(HWND window);

}  // namespace platform::user
