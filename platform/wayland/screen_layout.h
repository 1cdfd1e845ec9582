// The screen of a Wayland desktop: the union of its outputs' logical rectangles, with its
// top-left corner as the screen's origin, as the X11 root spans every monitor.
#pragma once

#include <vector>

#include "platform/desktop/desktop_types.h"

namespace platform::wayland {

struct ScreenLayout {
  POINT origin{0, 0};  // where the screen's top-left corner is in the compositor's space
  int width = 0;
  int height = 0;
  std::vector<desktop::Output> outputs;  // in screen coordinates

  bool Empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const ScreenLayout& a, const ScreenLayout& b);
};

// `outputs` in the compositor's space (their ids, names and scales kept).
ScreenLayout LayoutOf(const std::vector<desktop::Output>& outputs);

}  // namespace platform::wayland
