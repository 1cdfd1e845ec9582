// Registered messages that arrive from other processes, by name.
#include "platform/kernel/kernel.h"
#include "platform/user/queue_integration.h"

namespace platform::user {

BOOL DeliverExternalMessage(HWND target, LPCSTR messageName, WPARAM wParam, LPARAM lParam) {
  if (!target) {  // never a thread message of the transport's own thread
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  UINT message = RegisterWindowMessage(messageName);
  if (message == 0) return FALSE;
  return PostMessage(target, message, wParam, lParam);
}

BOOL DeliverExternalMessage(LPCSTR className, LPCSTR windowName, LPCSTR messageName, WPARAM wParam,
                            LPARAM lParam) {
  HWND target = FindWindow(className, windowName);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return DeliverExternalMessage(target, messageName, wParam, lParam);
}

}  // namespace platform::user
