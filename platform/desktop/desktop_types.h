// What passes between the platform and a desktop backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// One monitor: its place on the screen, and what its desktop calls it.
struct Output {
  int id = 0;
  RECT area{};
  std::string name;  // "" where the desktop names no outputs
  int scale = 1;     // physical pixels per screen pixel, each way
};

// A picture of the screen: 0x00RRGGBB pixels, top row first, no padding.
struct XrgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A backend's own screen memory lent to the presenter: 0x00RRGGBB pixels (the top byte is
// not shown), `stride` pixels from one row to the next.
struct FrameTarget {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  bool fresh = false;  // new memory that does not hold the latest screen: all of it is composed
};

// Screen memory a backend lends to a surface, which the backend can show as the whole screen
// as it stands, without a copy (on X11 a shared-memory segment that a pixmap of the server
// uses). 0x00RRGGBB pixels (the top byte is not shown), `pitch` bytes from one row to the
// next, zeroed when lent. The memory stays valid for as long as the surface holds this.
class LentScreen {
 public:
  virtual ~LentScreen() = default;
  virtual std::uint8_t* bits() const = 0;
  virtual long pitch() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Shows what the display adapter's presenter composed. Present is called on the presenter's
// thread, outside every lock of the display emulation, with the whole visible screen and the
// rectangles of it that changed since the previous call (all of it after a mode change).
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  virtual void Present(const std::vector<RECT>& region, const XrgbImage& screen) = 0;

  // A backend whose screen is 0x00RRGGBB memory of its own may have the presenter compose
  // straight into it, which saves a pass over every frame: ComposeInto calls `compose` once,
  // under the backend's own lock, with memory for a width x height screen, and returns true;
  // the presenter then calls ShowComposed, outside the emulation's locks, with the rectangles
  // it wrote. False (the default): `compose` is not called, and the frame comes by Present.
  // Both are called on the presenter's thread, the first with the emulation's lock held.
  virtual bool ComposeInto(int width, int height, const std::function<void(const FrameTarget&)>& compose) {
    (void)width;
    (void)height;
    (void)compose;
    return false;
  }
  virtual void ShowComposed(const std::vector<RECT>& region) { (void)region; }

  // A backend that can show a surface's memory as the screen lends that memory: LendScreen
  // gives memory for a surface of the screen's size, or null (the default; also when the size
  // is not the screen's). When the whole screen is one such surface (an overlay covering it,
  // keyed over a primary that shows the key everywhere), nothing is composed: the presenter
  // asks CanShowLent (on its thread, with the emulation's lock held; cheap, no round trip) and
  // then calls ShowLent outside the emulation's locks, with the rectangles that changed since
  // the previous frame. The next ComposeInto after a ShowLent hands out a fresh target.
  // LendScreen is called with the emulation's lock held; a lent screen may be released on any
  // thread, with that lock held.
  virtual std::shared_ptr<LentScreen> LendScreen(int width, int height) {
    (void)width;
    (void)height;
    return nullptr;
  }
  virtual bool CanShowLent(const LentScreen& screen) {
    (void)screen;
    return false;
  }
  virtual void ShowLent(const std::shared_ptr<LentScreen>& screen, const std::vector<RECT>& region) {
    (void)screen;
    (void)region;
  }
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
