// The desktop of the running platform process, for the parts of the platform that answer calls
// which carry no handle to it (system colours, the work area, message boxes, the shell's input).
// The platform process (platform/process) owns the backend and binds it here for exactly its own
// life; there is no default and nothing is made on first use. Asking while no platform process
// runs is a fault of the caller: the program ends with a line on standard error.
//
// Threads: ProcessDesktop may be called from any thread while the binding lives.
#pragma once

#include "platform/desktop/desktop_backend.h"

namespace platform::desktop {

DesktopBackend& ProcessDesktop();
// Whether a platform process runs (a probe for code that may run before or after one).
bool HasProcessDesktop();

// Held by the platform process while it lives: binds `backend` as the process's desktop. Only
// one binding at a time.
class ProcessDesktopBinding {
 public:
  explicit ProcessDesktopBinding(DesktopBackend& backend);
  ~ProcessDesktopBinding();
  ProcessDesktopBinding(const ProcessDesktopBinding&) = delete;
  ProcessDesktopBinding& operator=(const ProcessDesktopBinding&) = delete;
};

}  // namespace platform::desktop
