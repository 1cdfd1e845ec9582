// The desktops this platform is built with: one row per realisation. A new desktop is one more
// row in desktop_table.cpp; nothing else in the platform or the system names a realisation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/display_answer.h"

namespace platform::process {

inline constexpr const char* kVirtualDesktopName = "virtual";
inline constexpr const char* kWaylandDesktopName = "wayland";
inline constexpr const char* kX11DesktopName = "x11";

struct DesktopEntry {
  const char* name;  // "virtual", "wayland", "x11"
  // The environment variable that names the desktop's display; null for a desktop that needs none.
  const char* displayVariable;
  // Opens the backend on `display` (null: the one the environment names); null when it cannot
  // run there.
  std::shared_ptr<desktop::DesktopBackend> (*open)(const char* display);
  // Whether `display` answers, and can hold the show; null for a desktop that needs no display.
  desktop::DisplayAnswer (*displayAnswers)(const char* display);
  // The line said when the display answers but cannot hold the show; null when that never happens.
  const char* unsuitable;
  // Sends a registered message to the shows on `display` by the desktop's own transport (for
  // processes that cannot reach a show's socket); how many shows it reached. Null when the
  // desktop has no such transport.
  int (*postToShows)(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam);
};

// Every desktop built in, in the order they are preferred when their displays answer.
std::span<const DesktopEntry> DesktopTable();
// The row of that name; null when no desktop of that name is built.
const DesktopEntry* FindDesktop(const std::string& name);

}  // namespace platform::process
