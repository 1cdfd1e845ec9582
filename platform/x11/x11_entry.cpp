#include "platform/x11/x11_entry.h"

#include "platform/x11/message_window.h"
#include "platform/x11/x11_desktop.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {
namespace {

std::string DisplayName(const char* display) { return display ? display : ""; }

}  // namespace

std::shared_ptr<desktop::DesktopBackend> OpenX11Desktop(const char* display) {
  return X11Desktop::Open(DisplayName(display));
}

bool X11DisplayAnswers(const char* display) { return XConnection::Open(DisplayName(display)) != nullptr; }

int PostToX11Shows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  return SendRegisteredMessage(DisplayName(display), name, wParam, lParam);
}

}  // namespace platform::x11
