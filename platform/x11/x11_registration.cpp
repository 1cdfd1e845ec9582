// The X11 desktop's entry in the platform's list of desktops ("x11"), made when the platform
// library loads: nothing outside this realisation names it but by that name.
#include <cstdio>
#include <cstdlib>

#include "platform/desktop/backend_registry.h"
#include "platform/x11/message_window.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {
namespace {

std::string DisplayName(const char* display) { return display ? display : ""; }

constexpr int kAnotherShowExitCode = 3;

// One show per X display: a second one says so and ends before it touches the desktop.
std::shared_ptr<desktop::DesktopBackend> Open(const char* display) {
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
    std::fflush(nullptr);
    std::_Exit(kAnotherShowExitCode);
  }
  return desktop;
}

bool Answers(const char* display) { return XConnection::Open(DisplayName(display)) != nullptr; }

int PostToShows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  return SendRegisteredMessage(DisplayName(display), name, wParam, lParam);
}

const bool kRegistered = (desktop::RegisterBackend({"x11", &Open, &Answers, &PostToShows}), true);

}  // namespace

}  // namespace platform::x11
