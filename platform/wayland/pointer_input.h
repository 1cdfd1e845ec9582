// The pointer of a seat over our background surfaces, as desktop input in screen coordinates:
// motion, buttons (left 1, middle 2, right 3), the wheel (a notch is 120 away from the user;
// discrete steps where the compositor counts them, else every 15 units of scrolling), and
// activation: the desktop is active while the pointer is over one of our surfaces. Runs on the
// desktop's event thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/desktop/desktop_types.h"

struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace platform::wayland {

class PointerInput {
 public:
  // Where a surface's top-left corner is on the screen; none for a surface not ours.
  using SurfaceOrigin = std::function<std::optional<POINT>(wl_surface*)>;
  using Deliver = std::function<void(const desktop::DesktopInput&)>;

  PointerInput(wl_seat* seat, SurfaceOrigin originOf, Deliver deliver);
  ~PointerInput();
  PointerInput(const PointerInput&) = delete;
  PointerInput& operator=(const PointerInput&) = delete;

  bool HasPointer() const { return pointer_ != nullptr; }

 private:
  static void OnCapabilities(void*, wl_seat*, std::uint32_t capabilities);
  static void OnSeatName(void*, wl_seat*, const char*);
  static void OnEnter(void*, wl_pointer*, std::uint32_t, wl_surface* surface, std::int32_t x, std::int32_t y);
  static void OnLeave(void*, wl_pointer*, std::uint32_t, wl_surface*);
  static void OnMotion(void*, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y);
  static void OnButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state);
  static void OnAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t axis, std::int32_t value);
  static void OnFrame(void*, wl_pointer*);
  static void OnAxisSource(void*, wl_pointer*, std::uint32_t);
  static void OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t);
  static void OnAxisDiscrete(void*, wl_pointer*, std::uint32_t axis, std::int32_t discrete);
  static void OnAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t);

  void Send(desktop::DesktopInput::Kind kind);
  void MoveTo(std::int32_t x, std::int32_t y);

  wl_seat* const seat_;
  const SurfaceOrigin originOf_;
  const Deliver deliver_;
  wl_pointer* pointer_ = nullptr;
  std::optional<POINT> surfaceOrigin_;  // the surface under the pointer, when it is ours
  POINT at_{0, 0};
  int discreteSteps_ = 0;     // wheel steps of the current pointer frame
  double scrolled_ = 0;       // continuous scrolling not yet a whole notch
};

}  // namespace platform::wayland
