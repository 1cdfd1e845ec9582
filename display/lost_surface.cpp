/*
 * Tests the overlay for loss and, when it is lost, repeats the device's Prepare and ShowOverlay
 * until both succeed or the stopping callback ends the attempts.
 */
#include "display/lost_surface.h"

#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/surface_set.h"

namespace {

// By the time of a rebuild the desktop may already carry the key colour, and reading it again
// would store that as the user colour.
constexpr bool kKeepDesktopColour = true;

bool OverlayIsLost(CDisplayDevice& device) {
  const SurfaceSet* set = device.Surfaces();
  COverlaySurface* overlay = set ? set->overlay : nullptr;
  IDirectDrawSurface7* surface = overlay ? overlay->Interface() : nullptr;
  return surface && surface->IsLost() == DDERR_SURFACELOST;
}

// Prepare runs again on each attempt, even when only ShowOverlay failed. Without a stopping
// callback, only success or an exception ends the loop.
bool Rebuild(CDisplayDevice& device, const LostSurfaceCallbacks& callbacks) {
  for (;;) {
    if (device.Prepare(kKeepDesktopColour) && device.ShowOverlay()) {
      if (callbacks.rebuilt) callbacks.rebuilt();
      return true;
    }
    if (callbacks.stopping && callbacks.stopping()) return false;
    Sleep(kLostSurfacePoll);
  }
}

class DisplayLockScope {
 public:
  explicit DisplayLockScope(CRITICAL_SECTION* lock) : lock_(lock) {
    if (lock_) EnterCriticalSection(lock_);
  }
  ~DisplayLockScope() {
    if (lock_) LeaveCriticalSection(lock_);
  }
  DisplayLockScope(const DisplayLockScope&) = delete;
  DisplayLockScope& operator=(const DisplayLockScope&) = delete;

 private:
  CRITICAL_SECTION* lock_;
};

}  // namespace

bool CheckForLostSurfaces(CDisplayDevice& device, CRITICAL_SECTION* displayLock, const LostSurfaceCallbacks& callbacks) {
  // Declared outside the try, so the section is left on each return path, the catch included.
  DisplayLockScope lock(displayLock);
  try {
    if (!OverlayIsLost(device)) return false;
    if (callbacks.lost) callbacks.lost();
    return Rebuild(device, callbacks);
  } catch (...) {
    return false;
  }
}
