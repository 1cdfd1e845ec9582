// What passes between the platform and a desktop backend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform::desktop {

struct DisplayMode {
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 32;
  int refreshRate = 60;

  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// One monitor: its place on the screen.
struct Output {
  int id = 0;
  RECT area{};
};

// A picture of the screen: 0x00RRGGBB pixels, top row first, no padding.
struct XrgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Shows what the display adapter's presenter composed. Present is called on the presenter's
// thread, outside every lock of the display emulation, with the whole visible screen and the
// rectangles of it that changed since the previous call (all of it after a mode change).
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  virtual void Present(const std::vector<RECT>& region, const XrgbImage& screen) = 0;
};

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string caption;
  UINT style = 0;
};

// Input over the bare desktop (where no window covers it), in screen coordinates.
struct DesktopInput {
  enum class Kind {
    PointerMove,
    ButtonDown,   // `button`: 1 left, 2 middle, 3 right
    ButtonUp,
    Wheel,        // `wheelDelta`: 120 per notch away from the user
    KeyDown,      // `key`: the virtual-key code
    KeyUp,
    Activated,    // the desktop became the active window
    Deactivated,  // another window became active
  };
  Kind kind = Kind::PointerMove;
  POINT at{0, 0};
  int button = 0;
  int wheelDelta = 0;
  UINT key = 0;
};

}  // namespace platform::desktop
