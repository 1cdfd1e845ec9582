// Internal: the process-wide table of windows and window classes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/user/window_object.h"

namespace platform::user {

struct WindowClass {
  std::string name;
  WNDPROC procedure = nullptr;
  ATOM atom = 0;
};

// Lowercase form of an ASCII name, for the case-insensitive names of classes and messages.
std::string FoldCase(std::string_view text);

class WindowManager {
 public:
  static WindowManager& Instance();

  // ---- Classes ----
  ATOM AddClass(std::string name, WNDPROC procedure);  // 0 when the name is taken
  bool RemoveClass(std::string_view name);
  std::optional<WindowClass> FindClass(std::string_view name);

  // ---- Windows ----
  // Creates the entry of a new window and links it under its parent (or the desktop).
  std::shared_ptr<WindowObject> AddWindow(WindowObject initial);
  // Unlinks a window; its handle stays invalid for ever (handles are never reused).
  void RemoveWindow(HWND window);
  // A live window (the desktop included); null for anything else.
  std::shared_ptr<WindowObject> Find(HWND window);
  // Runs `action` on a live window under the table's lock; false when there is none.
  bool With(HWND window, const std::function<void(WindowObject&)>& action);
  HWND Desktop();
  bool IsDesktop(HWND window) { return window == Desktop(); }
  // Snapshots taken under the lock.
  std::vector<HWND> Children(HWND parent);  // the desktop's children are the top-level windows
  std::vector<HWND> OwnedWindows(HWND owner);
  // Removes every window of an ended thread without sending anything.
  void ForgetThread(DWORD threadId);

  HWND Foreground();
  void SetForeground(HWND window);

 private:
  WindowManager();
  std::shared_ptr<WindowObject> FindLocked(HWND window);
  void UnlinkLocked(WindowObject& object);

  std::mutex lock_;
  std::map<std::string, WindowClass> classes_;  // by folded name
  ATOM nextAtom_ = 0xC100;
  std::unordered_map<std::uintptr_t, std::shared_ptr<WindowObject>> windows_;
  std::uintptr_t nextHandle_ = 0x00010010;
  std::shared_ptr<WindowObject> desktop_;
  HWND foreground_ = nullptr;
};

}  // namespace platform::user
