// The desktop backends this platform is built with, by name. Each realisation registers itself
// (its name and how to open it) as the platform library loads; the start-up's
// chooser picks one by name, so nothing outside a realisation knows more of it than its name.
//
// Threads: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_backend.h"

namespace platform::desktop {

struct BackendEntry {
  std::string name;  // "virtual", "x11"
  // Opens the backend on `display` (null: the one the environment names); null when it cannot
  // run there.
  std::shared_ptr<DesktopBackend> (*open)(const char* display) = nullptr;
  // Whether `display` answers; null for a backend that needs no display.
  bool (*displayAnswers)(const char* display) = nullptr;
  // Sends a registered message to the shows on `display` by the desktop's own transport (for
  // processes that cannot reach a show's socket); how many shows it reached. Null when the
  // desktop has no such transport.
  int (*postToShows)(const char* display, const std::string& name, std::uint32_t wParam, std::int32_t lParam) = nullptr;
};

// Adds `entry`, replacing an entry of the same name.
void RegisterBackend(BackendEntry entry);
// The entry of that name, if registered.
std::optional<BackendEntry> FindBackend(const std::string& name);
// Every entry, in the order of registration.
std::vector<BackendEntry> RegisteredBackends();

}  // namespace platform::desktop
