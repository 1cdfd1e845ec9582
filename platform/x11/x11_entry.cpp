/*
 * Offers the X11 desktop as free functions that take the display as a C string, and turns a
 * refused claim into a message and the end of the process. A display that does not answer is no
 * refusal: the caller just gets null.
 */
#include "platform/desktop/desktop_entries.h"

#include <cstdio>
#include <cstdlib>

#include "platform/x11/message_window.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {
namespace {

// A std::string must not be built from null; the empty name makes XConnection::Open use $DISPLAY.
std::string DisplayName(const char* display) { return display ? display : ""; }

constexpr int kAnotherShowExitCode = 3;

}  // namespace

// One show per X display: a second one says so and ends before it touches the desktop.
std::shared_ptr<desktop::DesktopBackend> OpenX11Desktop(const char* display) {
  bool refused = false;
  pid_t otherShow = 0;
  auto desktop = X11Desktop::Open(DisplayName(display), &refused, &otherShow);
  if (refused) {
    const std::string name = display && *display ? display : "$DISPLAY";
    if (otherShow > 0) {
      std::fprintf(stderr, "vellora: another show (process %d) runs on display %s; this one ends\n",
                   static_cast<int>(otherShow), name.c_str());
    } else {
      std::fprintf(stderr, "vellora: another show runs on display %s; this one ends\n", name.c_str());
    }
    // _Exit flushes no streams and runs no destructors or atexit handlers, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(kAnotherShowExitCode);
  }
  return desktop;
}

bool X11DisplayAnswers(const char* display) { return XConnection::Open(DisplayName(display)) != nullptr; }

int PostToX11Shows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  return SendRegisteredMessage(DisplayName(display), name, wParam, lParam);
}

}  // namespace platform::x11
