#include "platform/x11/x11_registration.h"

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

}  // namespace

void RegisterX11Desktop() { desktop::RegisterBackend({"x11", &Open, &Answers, &PostToShows}); }

}  // namespace platform::x11
