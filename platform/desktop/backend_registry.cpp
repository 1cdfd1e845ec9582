/*
 * Keeps the desktop backends in one locked list, searched by name. Lookups return copies, which
 * stay valid after the lock is released and do not follow later registrations.
 */
#include "platform/desktop/backend_registry.h"

#include <mutex>

namespace platform::desktop {
namespace {

struct Registry {
  std::mutex lock;  // guards entries
  std::vector<BackendEntry> entries;
};

Registry& TheRegistry() {
  // Built on first use, so a registration that runs during static initialisation finds it ready.
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterBackend(BackendEntry entry) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  for (BackendEntry& existing : registry.entries) {
    if (existing.name == entry.name) {
      // Overwriting in place keeps the entry's position in the registration order.
      existing = std::move(entry);
      return;
    }
  }
  registry.entries.push_back(std::move(entry));
}

std::optional<BackendEntry> FindBackend(const std::string& name) {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  for (const BackendEntry& entry : registry.entries) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

std::vector<BackendEntry> RegisteredBackends() {
  Registry& registry = TheRegistry();
  std::lock_guard guard(registry.lock);
  return registry.entries;
}

}  // namespace platform::desktop
