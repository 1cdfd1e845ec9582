// The owner of the platform's process state. The program makes one first thing in main and
// keeps it to the end, so everything the program owns (the settings with their published
// mutexes, the main window) is gone before the platform it uses. A test program runs on one made
// by its entry point and may end it and make another on the desktop it tests (one at a time).
//
// Built in this order, torn down in the reverse:
//   1. the kernel's clock and handle table (threads, events, named mutexes)
//   2. the registry's table of open keys
//   3. the window system (window and class tables, the desktop window)
//   4. the desktop backend: the one given, else the one the environment chooses; bound as the
//      process's desktop (platform/desktop/process_desktop.h) for the window system, the shell
//      and the message boxes
//   5. the display adapter, handed that backend, and its presenter thread; bound as the running
//      adapter for the DirectDraw calls
// The destructor stops the shell (which hears the backend's input), stops 5 (presenter joined),
// unbinds 5 and 4 and lets them go; the tables of 1 to 3 go at exit, after main has returned, in
// the reverse order of their building. The window system's tables are never destroyed: threads
// may still end, and give back their windows, while the process exits.
#pragma once

#include <memory>
#include <optional>

#include "platform/ddraw/display_adapter.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/process_desktop.h"

namespace platform::process {

class PlatformProcess {
 public:
  explicit PlatformProcess(std::shared_ptr<desktop::DesktopBackend> backend = nullptr);
  ~PlatformProcess();
  PlatformProcess(const PlatformProcess&) = delete;
  PlatformProcess& operator=(const PlatformProcess&) = delete;

  desktop::DesktopBackend& Backend() const { return *backend_; }
  ddraw::DisplayAdapter& Adapter() const { return *adapter_; }

 private:
  // Declared in the order of building; the destructor's body ends the adapter first.
  const std::shared_ptr<desktop::DesktopBackend> backend_;
  std::optional<desktop::ProcessDesktopBinding> desktopBinding_;
  std::unique_ptr<ddraw::DisplayAdapter> adapter_;
  std::optional<ddraw::RunningAdapterBinding> adapterBinding_;
};

}  // namespace platform::process
