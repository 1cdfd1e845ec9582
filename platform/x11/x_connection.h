// One connection of our own to an X display, separate from any GUI toolkit's. Errors the
// server reports on our connections are counted instead of ending the process (a pixmap that
// another program freed, a window that vanished); errors of other connections go to whatever
// handler was installed before ours.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <string>

namespace platform::x11 {

// Calls XInitThreads once, before the process's first X connection of ours.
void InitXThreads();

class XConnection {
 public:
  // Opens `displayName` (empty: $DISPLAY); null when the display does not answer.
  static std::unique_ptr<XConnection> Open(const std::string& displayName);
  // Takes over an open display.
  explicit XConnection(Display* display);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return display_; }
  int screen() const { return DefaultScreen(display_); }
  Window root() const { return RootWindow(display_, screen()); }
  Atom Intern(const char* name) const { return XInternAtom(display_, name, False); }

  // Errors reported for this connection so far, and the latest error code.
  unsigned long ErrorCount() const { return errors_.load(std::memory_order_relaxed); }
  int LastError() const { return lastError_.load(std::memory_order_relaxed); }
  // Waits for the server to handle every request sent so far; true when none of them failed.
  bool SyncWithoutErrors();

  // Called by the shared error handler.
  void NoteError(int code) {
    lastError_.store(code, std::memory_order_relaxed);
    errors_.fetch_add(1, std::memory_order_relaxed);
  }

 private:
  Display* display_;
  std::atomic<unsigned long> errors_{0};
  std::atomic<int> lastError_{0};
};

}  // namespace platform::x11
