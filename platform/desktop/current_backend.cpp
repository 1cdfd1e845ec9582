// The backend of the process.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/desktop/desktop_backend.h"

namespace platform::desktop {
namespace {

struct BackendSlot {
  std::mutex lock;  // guards both fields
  std::shared_ptr<DesktopBackend> backend;
  std::shared_ptr<DesktopBackend> (*factory)() = nullptr;
};

BackendSlot& Slot() {
  static BackendSlot slot;
  return slot;
}

}  // namespace

std::vector<Output> DesktopBackend::Outputs() const {
  const DisplayMode mode = CurrentMode();
  return {Output{0, RECT{0, 0, mode.width, mode.height}}};
}

std::shared_ptr<DesktopBackend> CurrentBackend() {
  std::lock_guard guard(Slot().lock);
  // The factory runs under the lock, so it must not call back into these functions. Its result is
  // kept; a null one leaves the slot empty and ends the process below.
  if (!Slot().backend && Slot().factory) Slot().backend = Slot().factory();
  if (!Slot().backend) {
    std::fputs("vellora: no desktop backend\n", stderr);
    std::abort();
  }
  return Slot().backend;
}

void InstallBackend(std::shared_ptr<DesktopBackend> backend) {
  std::lock_guard guard(Slot().lock);
  // Callers that already hold the old backend keep it alive. Installing null makes the next
  // CurrentBackend ask the factory again.
  Slot().backend = std::move(backend);
}

void SetDefaultBackendFactory(std::shared_ptr<DesktopBackend> (*factory)()) {
  std::lock_guard guard(Slot().lock);
  // Has no effect on a backend already in the slot.
  Slot().factory = factory;
}

}  // namespace platform::desktop
