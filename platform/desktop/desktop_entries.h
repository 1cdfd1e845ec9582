// The entries of the desktops built into the platform: what the table of desktops
// (platform/process/desktop_table.h) calls to open each one, to ask whether its display answers,
// and to reach the shows on a display. Each backend defines its own; the table names them here
// and nowhere sees a backend's own headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/display_answer.h"

namespace platform::virtual_desktop {

// Headless, it opens anywhere (`display` is not used); see platform/virtual/virtual_desktop.h.
std::shared_ptr<desktop::DesktopBackend> OpenVirtualDesktop(const char* display);

}  // namespace platform::virtual_desktop

namespace platform::wayland {

// The Wayland desktop on `display` (null: $WAYLAND_DISPLAY); null when it cannot run there.
std::shared_ptr<desktop::DesktopBackend> OpenWaylandDesktop(const char* display);
// Whether a compositor answers on `display`, and whether it offers the layer shell.
desktop::DisplayAnswer WaylandDisplayAnswers(const char* display);

// What is said when a compositor answers but offers no background layer.
inline constexpr const char* kNoBackgroundLayer =
    "vellora: this Wayland desktop has no background layer for other programs (no zwlr_layer_shell_v1), so the "
    "pictures cannot be shown on it; VELLORA_DESKTOP=x11 shows them in XWayland's root window instead";

}  // namespace

namespace platform::x11 {

// The X11 desktop on `display` (null: $DISPLAY); null when it does not answer.
std::shared_ptr<desktop::DesktopBackend> OpenX11Desktop(const char* display);
bool X11DisplayAnswers(const char* display);
// Sends a registered message to the shows on `display` as ClientMessages; how many it reached.
int PostToX11Shows(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam);

}  // namespace
