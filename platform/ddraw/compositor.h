// Builds what the user sees: the primary surface, and the overlay's shown buffer wherever a
// primary pixel holds the overlay's destination colour key.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ddraw/present_backend.h"

namespace platform::ddraw {

struct OverlayPlacement {
  SurfaceView surface;  // the buffer the overlay shows
  RECT source{};        // part of the overlay shown
  RECT dest{};          // where on the screen (stretched when the sizes differ)
  bool keyed = false;   // destination colour key in use
  DWORD keyLow = 0;
  DWORD keyHigh = 0;
};

class Compositor {
 public:
  // Writes the area (inside the screen) of `out`, which has the primary's size.
  void Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area, XrgbImage& out);

 private:
  void ComposeOverlayRow(const SurfaceView& primary, const OverlayPlacement& overlay, int y, int left, int right,
                         std::uint32_t* outRow);
  std::vector<std::uint32_t> overlayPixels_;
  std::vector<std::uint32_t> sourcePixels_;
};

}  // namespace platform::ddraw
