// The C++ base of the system's windows: an object behind one window, whose messages reach it
// through its message maps (platform/user/message_map.h).
#pragma once

#include <atomic>
#include <vector>

#include "platform/user/message_map.h"
#include "platform/user/user.h"

namespace platform::user {

class Window {
 public:
  Window() = default;
  // The window must be destroyed (DestroyWindow, on its thread) before the object goes; if it
  // still exists, the destructor only cuts it off from this object and, on the window's own
  // thread, destroys it.
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The window; null before creation and after destruction. Readable from any thread.
  HWND Handle() const { return handle_.load(); }

  // Creates a window of a registered class with this object behind it: the object sees every
  // message from WM_CREATE to WM_NCDESTROY, and what it does not take goes to the class's
  // procedure. For a child, `id` is its control id.
  bool Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, const RECT& place, HWND parent,
              UINT id = 0);
  // Puts this object in front of an existing window (a control made from a template): its
  // messages reach this object's maps first, then the window's own class procedure.
  bool SubclassWindow(HWND window);
  bool SubclassDlgItem(int id, HWND dialog) { return SubclassWindow(GetDlgItem(dialog, id)); }
  BOOL DestroyWindow();
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // The object behind a window, or null.
  static Window* FromHandle(HWND window);

 protected:
  // Every message of the window: the message maps first, then DefaultProc. Override to see
  // a message before the maps; call this for the rest.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // What happens to a message that no map takes: the window class's own procedure.
  virtual LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after WM_NCDESTROY, when the object no longer has a window.
  virtual void OnFinalMessage() {}

  // Adds a class's table to the maps of this object; call it in that class's constructor.
  template <class Owner>
  void BindMessageMap(const MessageMap<Owner>& map) {
    static_assert(std::is_base_of_v<Window, Owner>);
    maps_.push_back(MessageMapLink{&map, &DispatchMessageMap<Owner>});
  }
  // True when a map took the message; `result` is then its answer.
  bool DispatchToMessageMaps(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Windows made by a derived class (dialogs) attach themselves through this procedure.
  static LRESULT ObjectProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void SetHandle(HWND window) { handle_.store(window); }

 private:
  std::atomic<HWND> handle_{nullptr};
  std::vector<MessageMapLink> maps_;
};

}  // namespace platform::user
