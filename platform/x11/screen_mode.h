// The display mode the X screen is in: its size, the bits a pixel takes in its pixmaps, its
// refresh rate (60 when RandR does not say).
#pragma once

#include "platform/x11/x_connection.h"

namespace platform::x11 {

struct ScreenMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  int refreshRate = 60;
  bool operator==(const ScreenMode&) const = default;
};

ScreenMode ReadScreenMode(XConnection& connection);

}  // namespace platform::x11
