// Events and the waits on any waitable kernel object.
#include <thread>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/kernel/sync_objects.h"

namespace platform::kernel {

// Tries once, then sleeps on the object's condition variable, which frees its lock meanwhile.
// TryAcquire is the wait's predicate and runs under that lock, so a spurious wake-up changes
// nothing and a signal is consumed in the same step that sees it.
bool WaitOn(Waitable& object, DWORD milliseconds) {
  std::unique_lock guard(object.lock);
  if (object.TryAcquire()) return true;
  if (milliseconds == 0) return false;
  if (milliseconds == INFINITE) {
    object.changed.wait(guard, [&] { return object.TryAcquire(); });
    return true;
  }
  // The real deadline is fixed here: at scale 0.01, 1000 ms ends 10 ms from now, even if the scale
  // changes during the wait.
  auto deadline = std::chrono::steady_clock::now() + RealDuration(milliseconds);
  return object.changed.wait_until(guard, deadline, [&] { return object.TryAcquire(); });
}

}  // namespace platform::kernel

using namespace platform::kernel;

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR) {
  return AddHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  auto object = LookupAs<EventObject>(event);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto object = LookupAs<EventObject>(event);
  if (!object) return FALSE;
  object->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  SuspensionPoint();
  // The shared pointer keeps the object alive through the wait even if another thread closes the
  // handle.
  auto object = LookupAs<Waitable>(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  DWORD result = WaitOn(*object, milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  SuspensionPoint();
  return result;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || waitAll) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Every handle is resolved before the first poll, so a bad one fails the call with no signal
  // consumed.
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = LookupAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  SuspensionPoint();
  // Polls the objects in a short cycle: these waits are rare and short-lived.
  auto deadline = std::chrono::steady_clock::now() + RealDuration(milliseconds);
  for (;;) {
    // The lowest signalled index wins and later objects keep their signals. The deadline is
    // checked after a full pass, so a time-out of 0 still polls each object once.
    for (DWORD i = 0; i < count; ++i) {
      if (WaitOn(*objects[i], 0)) {
        SuspensionPoint();
        return WAIT_OBJECT_0 + i;
      }
    }
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}
