// Internal: calling window procedures and handing messages between threads.
#pragma once

#include "platform/user/thread_queue.h"
#include "platform/user/user.h"

namespace platform::user {

// Calls the window's procedure on the calling thread; 0 for a window that is gone.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A sent message on the window's own thread: the thread's WH_CALLWNDPROC hooks, then the
// procedure.
LRESULT DeliverSent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sentByThisThread);
// Handles every message that other threads have sent to the calling thread's windows.
void HandleSentMessages(ThreadQueue& queue);

}  // namespace platform::user
