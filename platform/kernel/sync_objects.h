// Internal: events, threads and processes as waitable kernel objects.
#pragma once

#include <string>

#include "platform/kernel/kernel_object.h"

namespace platform::kernel {

class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
  bool TryAcquire() override {
    if (!signalled_) return false;
    if (!manualReset_) signalled_ = false;
    return true;
  }
  void Set() {
    {
      std::lock_guard guard(lock);
      signalled_ = true;
    }
    NotifyAll();
  }
  void Reset() {
    std::lock_guard guard(lock);
    signalled_ = false;
  }

 private:
  bool manualReset_;
  bool signalled_;
};

// Signalled once the thread or process has ended.
class EndingObject : public Waitable {
 public:
  bool TryAcquire() override { return ended; }
  void End(DWORD code) {
    {
      std::lock_guard guard(lock);
      ended = true;
      exitCode = code;
    }
    NotifyAll();
  }
  bool ended = false;
  DWORD exitCode = 0;
};

class ThreadObject : public EndingObject {
 public:
  // Suspension state, guarded by `lock` of the base.
  DWORD suspendCount = 0;
  int priority = 0;
  DWORD id = 0;
};

class ProcessObject : public EndingObject {
 public:
  int pid = 0;
};

// Blocks until the object is signalled or the platform time-out passes. Answers true when
// the object was acquired.
bool WaitOn(Waitable& object, DWORD milliseconds);

}  // namespace platform::kernel
