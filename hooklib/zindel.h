// Zindel, the desktop input library: window hooks on the thread that owns the desktop's icon
// view report pointer, wheel, paging keys, size and activation changes there to the program's
// main window as registered messages.
#pragma once

#include "platform/user/user.h"

#define ZINDEL_EXPORT __attribute__((visibility("default")))

// The second watched window when there is none; no real window has this handle.
inline HWND const NO_WINDOW = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xFFFFFFFEu));

extern "C" {
// With a window: hooks that window's thread (call hook, then message hook), remembers the
// window as the first watched one and `notify` as the window to report to, and answers whether
// the message hook was installed. With no window: removes the hooks and answers true.
ZINDEL_EXPORT bool GetDog(HWND watched, HWND notify);
// Sets the first watched window without touching the hooks.
ZINDEL_EXPORT void SetDog(void* window);
// Sets the second watched window (NO_WINDOW for none).
ZINDEL_EXPORT void SetCat(void* window);

// The hook procedures, exported as a hook library's are.
ZINDEL_EXPORT LRESULT MsgHookProc(int code, WPARAM wParam, LPARAM lParam);
ZINDEL_EXPORT LRESULT CallWndHookProc(int code, WPARAM wParam, LPARAM lParam);
}
