// The C++ base of windows: attachment to a window and dispatch through message maps.
#include "platform/user/window.h"

#include "platform/kernel/kernel.h"
#include "platform/user/window_creation.h"

namespace platform::user {

// Detaches before destroying, so that the messages sent by DestroyWindow go to the class procedure
// and not into a half-destroyed object.
Window::~Window() {
  HWND window = Handle();
  if (!window || AttachedObject(window) != this) return;
  DetachObject(window);
  handle_.store(nullptr);
  // DestroyWindow refuses calls from other threads, so there the window stays, cut off from this
  // object.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) ::DestroyWindow(window);
}

bool Window::Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, const RECT& place, HWND parent,
                    UINT id) {
  if (Handle()) return false;
  CreateRequest request;
  request.exStyle = exStyle;
  request.className = className;
  request.title = title;
  request.style = style;
  request.x = place.left;
  request.y = place.top;
  request.width = place.right - place.left;
  request.height = place.bottom - place.top;
  request.parent = parent;
  // For a child window the menu field carries the control id, which CreateWindowFor reads back as
  // a number.
  request.menu = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
  request.procedure = ObjectProcedure;
  request.object = this;
  return CreateWindowFor(request) != nullptr;
}

bool Window::SubclassWindow(HWND window) {
  if (Handle() || !window || AttachedObject(window)) return false;
  if (!AttachObject(window, this)) return false;
  handle_.store(window);
  // Comes after the attachment, because ObjectProcedure finds its object through it.
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectProcedure));
  return true;
}

BOOL Window::DestroyWindow() { return ::DestroyWindow(Handle()); }

BOOL Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(Handle(), message, wParam, lParam);
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(Handle(), message, wParam, lParam);
}

Window* Window::FromHandle(HWND window) { return AttachedObject(window); }

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchToMessageMaps(message, wParam, lParam, result)) return result;
  return DefaultProc(message, wParam, lParam);
}

LRESULT Window::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the class procedure and not the window's current one, which is ObjectProcedure and would
  // lead straight back here.
  return CallWindowProc(ClassProcedure(Handle()), Handle(), message, wParam, lParam);
}

bool Window::DispatchToMessageMaps(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Base constructors run first and bind their maps first, so going backwards lets a derived
  // class's map take a message before its base's.
  for (auto link = maps_.rbegin(); link != maps_.rend(); ++link) {
    if (link->dispatch(*this, link->map, message, wParam, lParam, result)) return true;
  }
  return false;
}

LRESULT Window::ObjectProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* self = AttachedObject(window);
  if (!self) return CallWindowProc(ClassProcedure(window), window, message, wParam, lParam);
  // Create gets the handle back only after WM_CREATE has been handled, so handlers depend on this
  // line for a valid Handle().
  if (!self->Handle()) self->SetHandle(window);  // the first message, while being created
  LRESULT result = self->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    DetachObject(window);
    self->SetHandle(nullptr);
    // The last use of self; the result is already in a local, so an override may delete the object
    // here.
    self->OnFinalMessage();
  }
  return result;
}

}  // namespace platform::user
