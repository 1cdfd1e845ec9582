// The desktops this platform is built with: one row per realisation. A new desktop is one more
// row in desktop_table.cpp; nothing else in the platform or the system names a realisation.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/desktop/desktop_backend.h"

namespace platform::process {

inline constexpr const char* kVirtualDesktopName = "virtual";
inline constexpr const char* kX11DesktopName = "x11";

struct DesktopEntry {
  const char* name;  // "virtual", "x11"
  // Opens the backend on `display` (null: the one the environment names); null when it cannot
  // run there.
  std::shared_ptr<desktop::DesktopBackend> (*open)(const char* display);
  // Whether `display` answers; null for a desktop that needs no display.
  bool (*displayAnswers)(const char* display);
  // Sends a registered message to the shows on `display` by the desktop's own transport (for
  // processes that cannot reach a show's socket); how many shows it reached. Null when the
  // desktop has no such transport.
  int (*postToShows)(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam);
};

// Every desktop built in.
std::span<const DesktopEntry> DesktopTable();
// The row of that name; null when no desktop of that name is built.
const DesktopEntry* FindDesktop(const std::string& name);

}  // namespace platform::process
