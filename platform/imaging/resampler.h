// Resampling of 8-bit B, G, R, A pictures: separable, bilinear when enlarging, an area average
// (each target pixel the mean of the source area it covers) when reducing.
#pragma once

#include <cstdint>

namespace platform::imaging {

struct BgraView {
  const std::uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  long pitch = 0;
};

// The part of the resampled picture to compute, in its own coordinates.
struct ResampleWindow {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Computes the window of `source` resampled to targetWidth x targetHeight into `out`
// (window.width * 4 bytes per row, rows outPitch apart). The window must lie inside the target;
// only the window costs time and memory, whatever the target's size.
void ResampleBgra(const BgraView& source, int targetWidth, int targetHeight, const ResampleWindow& window,
                  std::uint8_t* out, long outPitch);

}  // namespace platform::imaging
