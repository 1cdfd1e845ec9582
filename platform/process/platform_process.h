// The owner of the platform's process state. The program makes one first thing in main and
// keeps it to the end, so everything the program owns (the settings with their published
// mutexes, the main window) is gone before the platform it uses.
//
// Built in this order, torn down in the reverse:
//   1. the kernel's clock and handle table (threads, events, named mutexes)
//   2. the registry's table of open keys
//   3. the window system (window and class tables, the desktop window)
//   4. the desktop backend: the one given, else the one the environment chooses
//   5. the display adapter, handed that backend, and its presenter thread
// The destructor stops 5 (presenter joined) and uninstalls 4; the tables of 1 to 3 go at exit,
// after main has returned, in the reverse order of their building. The window system's tables
// are never destroyed: threads may still end, and give back their windows, while the process
// exits.
#pragma once

#include <memory>

#include "platform/desktop/desktop_backend.h"

namespace platform::process {

class PlatformProcess {
 public:
  explicit PlatformProcess(std::shared_ptr<desktop::DesktopBackend> backend = nullptr);
  ~PlatformProcess();
  PlatformProcess(const PlatformProcess&) = delete;
  PlatformProcess& operator=(const PlatformProcess&) = delete;

  const std::shared_ptr<desktop::DesktopBackend>& Backend() const { return backend_; }

 private:
  std::shared_ptr<desktop::DesktopBackend> backend_;
};

}  // namespace platform::process
