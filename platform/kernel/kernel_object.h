// Internal: the objects behind kernel handles and the handle table.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/wintypes.h"

namespace platform::kernel {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// An object a thread can wait for. Signalled state is read and consumed under `lock`.
class Waitable : public KernelObject {
 public:
  // True when the object is signalled; an auto-reset object consumes the signal.
  virtual bool TryAcquire() = 0;  // called with `lock` held
  void NotifyAll() { changed.notify_all(); }

  std::mutex lock;
  std::condition_variable changed;
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle);
DWORD& LastError();
// Builds the handle table now (the platform's owner does it first, so it goes last at exit).
void BuildHandleTable();
template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Real time that a platform duration takes under the current time scale.
std::chrono::steady_clock::duration RealDuration(DWORD milliseconds);
// Platform milliseconds since start, with fractions.
double PlatformMilliseconds();
// Blocks while the calling thread's suspend count is above zero.
void SuspensionPoint();

}  // namespace platform::kernel
