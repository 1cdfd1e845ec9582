// Surface memory held through a lock of the whole surface (DDLOCK_WAIT) and given back when the
// holder ends. A lock that fails holds nothing, and then there is no memory to touch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ddraw/ddraw.h"

class CSurface;

namespace transitions::blend {

class LockedPixels {
 public:
  explicit LockedPixels(CSurface* surface);
  ~LockedPixels();
  LockedPixels(const LockedPixels&) = delete;
  LockedPixels& operator=(const LockedPixels&) = delete;

  bool Held() const { return bits_ != nullptr; }
  std::uint8_t* Row(LONG y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  LONG Width() const { return width_; }
  LONG Height() const { return height_; }

 private:
  IDirectDrawSurface7* surface_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  long pitch_ = 0;
  LONG width_ = 0;
  LONG height_ = 0;
};

}  // namespace transitions::blend
