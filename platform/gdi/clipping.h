// Clipping a copy to the memories it reads and writes.
#pragma once

#include <algorithm>

namespace platform::gdi {

// Clips one axis of a copy of `extent` pixels from position `source` to position `destination`
// so that it lies inside [0, destinationSize) and [0, sourceSize); false when nothing remains.
inline bool ClipAxis(long long destination, long long source, long long extent, int destinationSize, int sourceSize,
                     int& clippedDestination, int& clippedSource, int& clippedExtent) {
  const long long shift = std::max({0LL, -destination, -source});
  destination += shift;
  source += shift;
  extent = std::min({extent - shift, destinationSize - destination, sourceSize - source});
  if (extent <= 0) return false;
  clippedDestination = static_cast<int>(destination);
  clippedSource = static_cast<int>(source);
  clippedExtent = static_cast<int>(extent);
  return true;
}

}  // namespace platform::gdi
