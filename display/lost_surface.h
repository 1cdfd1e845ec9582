// Recovery of lost surfaces: video-memory surfaces are lost when the display mode changes,
// and the overlay vanishes with them. One check looks at the overlay; when it is lost, the
// device's surfaces are rebuilt for the current display mode and the overlay is shown again.
#pragma once

#include <functional>

#include "platform/kernel/kernel.h"

class CDisplayDevice;

struct LostSurfaceCallbacks {
  std::function<void()> lost;          // the overlay was found lost; the rebuild starts
  std::function<void()> rebuilt;       // the surfaces are rebuilt and the overlay is shown
  std::function<bool()> stopping;      // the engine stops: a rebuild that keeps failing gives up
};

// One check under the display lock. When the overlay answers DDERR_SURFACELOST: `lost`, then
// Prepare (keeping the desktop colour) and ShowOverlay every 500 ms, the lock still held,
// until both succeed (then `rebuilt`, still under the lock) or `stopping` answers true. Any
// other answer, also a failure, does nothing. A platform fault ends the check. True when the
// surfaces were rebuilt.
bool CheckForLostSurfaces(CDisplayDevice& device, CRITICAL_SECTION* displayLock, const LostSurfaceCallbacks& callbacks);

// The pause between two checks and between two attempts to rebuild.
inline constexpr DWORD kLostSurfacePoll = 500;
