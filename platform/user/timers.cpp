// Timers: WM_TIMER produced by the owning thread's queue (see ThreadQueue::TakeMessage).
#include <algorithm>
#include <atomic>

#include "platform/kernel/kernel.h"
#include "platform/user/thread_queue.h"
#include "platform/user/window_manager.h"

namespace platform::user {
namespace {

// Routes timer calls to the queue that holds the timer: the calling thread's for a null window,
// otherwise the window's. SetTimer refuses a window of another thread, while KillTimer makes no
// such check. This counter numbers the thread timers of all threads.
std::atomic<UINT_PTR> g_nextThreadTimerId{0x7F00};

}  // namespace
}  // namespace platform::user

using namespace platform::user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc) {
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (!window) {
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    // The given id counts only if this thread already runs that timer; otherwise a new one
    // replaces it.
    if (id == 0 || !queue->HasThreadTimer(id)) id = g_nextThreadTimerId.fetch_add(1);
    queue->SetTimer(nullptr, id, elapse, timerProc);
    return id;
  }
  auto object = WindowManager::Instance().Find(window);
  if (!object || !object->queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (object->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  object->queue->SetTimer(window, id, elapse, timerProc);
  // A window timer may have id 0; 1 is returned then, because 0 means failure.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (!window) {
    queue = CurrentQueue();
  } else if (auto object = WindowManager::Instance().Find(window)) {
    queue = object->queue;
  }
  if (!queue || !queue->KillTimer(window, id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
