// Threads created running or suspended, with Windows suspend counts and recorded priorities.
#include <atomic>
#include <thread>

#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

namespace platform::kernel {
namespace {

// Starting above 0 leaves 0 free to mean "no id yet" in `t_threadId`.
std::atomic<DWORD> g_nextThreadId{1000};
thread_local std::shared_ptr<ThreadObject> t_self;  // set for threads made by CreateThread
thread_local DWORD t_threadId = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // for threads not made here

// Not an entry made by AddHandle: the priority functions compare against it before they look a
// handle up.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

}  // namespace

// Suspension is cooperative. SuspendThread only raises a count, and the thread stops when it next
// calls this function; a thread not made by CreateThread returns at once.
void SuspensionPoint() {
  ThreadObject* self = t_self.get();
  if (!self) return;
  std::unique_lock guard(self->lock);
  // The count is tested again after each wake-up, since ResumeThread also notifies when the count
  // is still above zero.
  self->changed.wait(guard, [&] { return self->suspendCount == 0; });
}

}  // namespace platform::kernel

using namespace platform::kernel;

DWORD GetCurrentThreadId() {
  // A thread not made by CreateThread draws its id at its first call and keeps it.
  if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
  return t_threadId;
}

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<ThreadObject>();
  thread->id = g_nextThreadId.fetch_add(1);
  // Set before the handle exists and the thread runs, so no lock is needed and the new thread
  // cannot slip past its first SuspensionPoint.
  thread->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
  if (threadId) *threadId = thread->id;
  HANDLE handle = AddHandle(thread);
  try {
    // The lambda shares ownership of the object, so the thread may outlive its handle.
    std::thread([thread, start, parameter] {
      t_self = thread;
      t_threadId = thread->id;
      SuspensionPoint();  // a thread created suspended starts at its first ResumeThread
      DWORD code = start(parameter);
      // Cleared before End() signals the waiters; from here on, SuspensionPoint no longer blocks
      // this thread.
      t_self.reset();
      thread->End(code);
    }).detach();
  } catch (const std::system_error&) {
    // The handle was added before the start was tried, so a thread that could not start must give
    // it back.
    CloseHandle(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return handle;
}

DWORD SuspendThread(HANDLE handle) {
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) return static_cast<DWORD>(-1);
  std::lock_guard guard(thread->lock);
  if (thread->ended) return static_cast<DWORD>(-1);
  // Returns the count before the call. Suspensions nest: two calls on a running thread return 0
  // and 1, and two ResumeThread calls, returning 2 and 1, are needed to let it go on.
  return thread->suspendCount++;
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) return static_cast<DWORD>(-1);
  DWORD previous;
  {
    std::lock_guard guard(thread->lock);
    previous = thread->suspendCount;
    if (thread->suspendCount > 0) --thread->suspendCount;
  }
  thread->NotifyAll();
  return previous;
}

// The priority is only recorded for GetThreadPriority to return; the system's scheduling is not
// changed.
BOOL SetThreadPriority(HANDLE handle, int priority) {
  if (handle == kCurrentThreadPseudoHandle) {
    if (t_self) {
      std::lock_guard guard(t_self->lock);
      t_self->priority = priority;
    } else {
      t_priority = priority;
    }
    return TRUE;
  }
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) return FALSE;
  std::lock_guard guard(thread->lock);
  thread->priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE handle) {
  if (handle == kCurrentThreadPseudoHandle) {
    if (!t_self) return t_priority;
    std::lock_guard guard(t_self->lock);
    return t_self->priority;
  }
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
  std::lock_guard guard(thread->lock);
  return thread->priority;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  auto thread = LookupAs<ThreadObject>(handle);
  if (!thread || !exitCode) return FALSE;
  // Taken so that `ended` and the exit code written by End() are seen together.
  std::lock_guard guard(thread->lock);
  *exitCode = thread->ended ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}
