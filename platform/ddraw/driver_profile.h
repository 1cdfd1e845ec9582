// What the emulated display hardware accepts. The display mode itself is the desktop's
// (platform::desktop::CurrentDisplayMode); the profile says how a 16-bit mode lays out pixels.
#pragma once

#include <cstdint>

#include "platform/ddraw/surface_format.h"

namespace platform::ddraw {

enum class SixteenBitLayout { Rgb565, Xrgb1555 };

struct DriverProfile {
  bool directDraw7 = true;                                       // DirectDrawCreate and IDirectDraw7 answer
  bool overlays = true;                                          // DDCAPS_OVERLAY
  FormatSet overlayFormats = FormatSet::AllOverlayFormats();     // formats an overlay may have
  int maxBackBuffers = 2;                                        // longest flip chain, in back buffers
  bool flipIntervals = true;                                     // DDFLIP_INTERVALn accepted
  std::uint64_t videoMemoryBytes = std::uint64_t{256} << 20;     // for overlays and off-screen surfaces
  SixteenBitLayout sixteenBitLayout = SixteenBitLayout::Rgb565;  // pixel layout of 16-bit display modes
};

// Setting a profile whose 16-bit layout differs while a 16-bit mode is on counts as a mode change.
void SetDriverProfile(const DriverProfile& profile);
DriverProfile GetDriverProfile();

// For tests: the default profile, no overlay shown, recording observer and backend kept; the
// screen is rebuilt from the desktop's current mode and colour (surfaces of an older mode are
// lost). Surfaces still alive stay alive.
void ResetDisplayEmulation();

// Bytes of video memory held by live surfaces.
std::uint64_t VideoMemoryInUse();

// The pixel layout of the screen in a display mode of the given depth under the current profile.
SurfaceFormat ScreenFormatForDepth(int bitsPerPixel);

}  // namespace platform::ddraw
