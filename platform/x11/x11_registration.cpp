// The X11 desktop's entry in the platform's list of desktops ("x11"), made when the platform
// library loads: nothing outside this realisation names it but by that name.
#include "platform/desktop/backend_registry.h"
#include "platform/x11/message_window.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {
namespace {

std::string DisplayName(const char* display) { return display ? display : ""; }

std::shared_ptr<desktop::DesktopBackend> Open(const char* display) { return X11Desktop::Open(DisplayName(display)); }

bool Answers(const char* display) { return XConnection::Open(DisplayName(display)) != nullptr; }

int PostToShows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  return SendRegisteredMessage(DisplayName(display), name, wParam, lParam);
}

const bool kRegistered = (desktop::RegisterBackend({"x11", &Open, &Answers, &PostToShows}), true);

}  // namespace

}  // namespace platform::x11
