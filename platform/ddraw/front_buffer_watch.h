// The shown overlay's front buffer while its memory is handed out (Lock or GetDC): the display
// keeps showing it, as display hardware scans out memory a program is still writing. A copy of
// what was last shown is compared with the buffer at each vertical blank; the rows that changed
// are copied and shown, and everything is composed from the copy, never from memory that is
// being written.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ddraw/pixel_buffer.h"
#include "platform/ddraw/present_backend.h"

namespace platform::ddraw {

class FrontBufferWatch {
 public:
  using ChangedArea = std::function<void(const RECT& surfaceArea)>;

  // True while the buffer at `bits` is watched.
  bool Watching(const std::uint8_t* bits) const { return live_.bits != nullptr && live_.bits == bits; }
  // Copies the whole buffer and watches it from now on.
  void Start(const SurfaceView& front);
  void Stop() { live_ = SurfaceView{}; }
  // Compares rows [area.top, area.bottom) of the buffer with the copy, takes over what
  // changed and reports it as rectangles of the surface (whole pixels; for YUV whole pairs).
  void CollectChanges(const RECT& area, const ChangedArea& changed);
  // The buffer as last taken over.
  SurfaceView Copy() const { return SurfaceView{copy_.data(), live_.width, live_.height, live_.pitch, live_.format}; }

 private:
  SurfaceView live_;
  PixelBuffer copy_;
};

}  // namespace platform::ddraw
