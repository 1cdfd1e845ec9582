// Internal: what the window system keeps about one window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

class ThreadQueue;
class Window;

// Fields are guarded by the window manager's lock; `handle`, `className`, `threadId` and
// `queue` never change after creation.
struct WindowObject {
  HWND handle = nullptr;
  std::string className;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;  // null for the desktop window

  WNDPROC procedure = nullptr;
  WNDPROC classProcedure = nullptr;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  bool minimised = false;
  bool destroying = false;
  Window* attached = nullptr;  // the C++ object behind the window, if any

  // Modal run of a dialog.
  bool dialogEnded = false;
  INT_PTR dialogResult = 0;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
};

}  // namespace platform::user
