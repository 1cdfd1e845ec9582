// The Wayland desktop's entry in the platform's table of desktops (platform/process/desktop_table.h).
#pragma once

#include <memory>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/display_answer.h"

namespace platform::wayland {

// The Wayland desktop on `display` (null: $WAYLAND_DISPLAY); null when it cannot run there.
std::shared_ptr<desktop::DesktopBackend> OpenWaylandDesktop(const char* display);
// Whether a compositor answers on `display`, and whether it offers the layer shell.
desktop::DisplayAnswer WaylandDisplayAnswers(const char* display);

// What is said when a compositor answers but offers no background layer.
inline constexpr const char* kNoBackgroundLayer =
    "vellora: this Wayland desktop has no background layer for other programs (no zwlr_layer_shell_v1), so the "
    "pictures cannot be shown on it; VELLORA_DESKTOP=x11 shows them in XWayland's root window instead";

}  // namespace platform::wayland
