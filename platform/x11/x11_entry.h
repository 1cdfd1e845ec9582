// The X11 desktop's entry in the platform's table of desktops (platform/process/desktop_table.h):
// how to open it, whether a display answers, and its own transport to the shows on a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/desktop_backend.h"

namespace platform::x11 {

// The X11 desktop on `display` (null: $DISPLAY); null when it does not answer.
std::shared_ptr<desktop::DesktopBackend> OpenX11Desktop(const char* display);
bool X11DisplayAnswers(const char* display);
// Sends a registered message to the shows on `display` as ClientMessages; how many it reached.
int PostToX11Shows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam);

}  // namespace platform::x11
