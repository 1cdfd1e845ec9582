/*
 * Turns Wayland pointer callbacks into DesktopInput records and passes them to deliver_. Entering
 * a surface looks up its screen origin, and while surfaceOrigin_ is empty no handler delivers
 * anything. Enter and motion keep at_ up to date, because button and wheel events carry no
 * position of their own. Wheel movement is only gathered by the axis handlers; OnFrame turns the
 * sum into one event.
 */
#include "platform/wayland/pointer_input.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cmath>

namespace platform::wayland {
namespace {

constexpr double kUnitsPerNotch = 15.0;  // what one wheel notch scrolls
constexpr int kWheelDelta = 120;

int ButtonNumber(std::uint32_t code) {
  switch (code) {
    case BTN_LEFT: return 1;
    case BTN_MIDDLE: return 2;
    case BTN_RIGHT: return 3;
    default: return 0;
  }
}

}  // namespace

PointerInput::PointerInput(wl_seat* seat, SurfaceOrigin originOf, Deliver deliver)
    : seat_(seat), originOf_(std::move(originOf)), deliver_(std::move(deliver)) {
  // libwayland keeps the pointer to the listener table, so the table must be static. It also keeps
  // `this`, so the object must stay at its address.
  static const wl_seat_listener seatListener = {.capabilities = &OnCapabilities, .name = &OnSeatName};
  wl_seat_add_listener(seat_, &seatListener, this);
}

PointerInput::~PointerInput() {
  if (pointer_) wl_pointer_release(pointer_);
  wl_seat_destroy(seat_);
}

void PointerInput::OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<PointerInput*>(data);
  const bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  // Capabilities can be announced repeatedly. Comparing with pointer_ means a repeat neither makes
  // a second pointer nor releases one twice.
  if (hasPointer && !self->pointer_) {
    static const wl_pointer_listener pointerListener = {
        .enter = &OnEnter,
        .leave = &OnLeave,
        .motion = &OnMotion,
        .button = &OnButton,
        .axis = &OnAxis,
        .frame = &OnFrame,
        .axis_source = &OnAxisSource,
        .axis_stop = &OnAxisStop,
        .axis_discrete = &OnAxisDiscrete,
        .axis_value120 = &OnAxisValue120,
    };
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &pointerListener, self);
  } else if (!hasPointer && self->pointer_) {
    wl_pointer_release(self->pointer_);
    self->pointer_ = nullptr;
    self->surfaceOrigin_.reset();
  }
}

void PointerInput::OnSeatName(void*, wl_seat*, const char*) {}

void PointerInput::Send(desktop::DesktopInput::Kind kind) {
  desktop::DesktopInput input;
  input.kind = kind;
  input.at = at_;
  deliver_(input);
}

void PointerInput::MoveTo(std::int32_t x, std::int32_t y) {
  // Needs surfaceOrigin_ to be set, which the callers ensure. Coordinates are fixed point with 8
  // fraction bits: 704 is 2.75, so an origin at 1920 gives 1922. floor keeps -0.25 at pixel -1,
  // where a plain cast would give 0.
  at_ = POINT{surfaceOrigin_->x + static_cast<LONG>(std::floor(wl_fixed_to_double(x))),
              surfaceOrigin_->y + static_cast<LONG>(std::floor(wl_fixed_to_double(y)))};
}

void PointerInput::OnEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, std::int32_t x, std::int32_t y) {
  auto* self = static_cast<PointerInput*>(data);
  // The surface can be null if it was destroyed while the event was on its way. Assigning even an
  // empty result keeps an earlier surface's origin from being used.
  self->surfaceOrigin_ = surface ? self->originOf_(surface) : std::nullopt;
  if (!self->surfaceOrigin_) return;
  self->MoveTo(x, y);
  self->Send(desktop::DesktopInput::Kind::Activated);
  self->Send(desktop::DesktopInput::Kind::PointerMove);
}

void PointerInput::OnLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  auto* self = static_cast<PointerInput*>(data);
  if (!self->surfaceOrigin_) return;
  self->surfaceOrigin_.reset();
  // Part of a notch gathered here must not count towards scrolling on the next surface.
  self->discreteSteps_ = 0;
  self->scrolled_ = 0;
  self->Send(desktop::DesktopInput::Kind::Deactivated);
}

void PointerInput::OnMotion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y) {
  auto* self = static_cast<PointerInput*>(data);
  if (!self->surfaceOrigin_) return;
  self->MoveTo(x, y);
  self->Send(desktop::DesktopInput::Kind::PointerMove);
}

void PointerInput::OnButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                            std::uint32_t state) {
  auto* self = static_cast<PointerInput*>(data);
  const int number = ButtonNumber(button);
  if (!self->surfaceOrigin_ || number == 0) return;
  desktop::DesktopInput input;
  input.kind = state == WL_POINTER_BUTTON_STATE_PRESSED ? desktop::DesktopInput::Kind::ButtonDown
                                                         : desktop::DesktopInput::Kind::ButtonUp;
  input.at = self->at_;
  input.button = number;
  self->deliver_(input);
}

void PointerInput::OnAxis(void* data, wl_pointer* pointer, std::uint32_t, std::uint32_t axis, std::int32_t value) {
  auto* self = static_cast<PointerInput*>(data);
  if (!self->surfaceOrigin_ || axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  self->scrolled_ += wl_fixed_to_double(value);
  // A pointer without frames ends each batch with its last event.
  if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION) OnFrame(data, pointer);
}

void PointerInput::OnAxisDiscrete(void* data, wl_pointer*, std::uint32_t axis, std::int32_t discrete) {
  auto* self = static_cast<PointerInput*>(data);
  if (!self->surfaceOrigin_ || axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  self->discreteSteps_ += discrete;
}

// The end of one batch of pointer events: the wheel's notches of the batch become one event.
// Positive scrolling goes towards the user, a notch away from the user is +120.
void PointerInput::OnFrame(void* data, wl_pointer*) {
  auto* self = static_cast<PointerInput*>(data);
  int notches = 0;
  // One wheel notch can arrive both as a discrete step and as continuous scrolling. The steps win
  // and the continuous sum is dropped, so the notch counts once.
  if (self->discreteSteps_ != 0) {
    notches = self->discreteSteps_;
    self->scrolled_ = 0;
  } else if (std::fabs(self->scrolled_) >= kUnitsPerNotch) {
    // The cast truncates towards zero, so both directions behave alike: 40 units give 2 notches
    // and leave 10, -40 give -2 and leave -10. The rest waits for later frames.
    notches = static_cast<int>(self->scrolled_ / kUnitsPerNotch);
    self->scrolled_ -= notches * kUnitsPerNotch;
  }
  // Cleared before the early return, so steps never leak into the next batch.
  self->discreteSteps_ = 0;
  if (notches == 0 || !self->surfaceOrigin_) return;
  desktop::DesktopInput input;
  input.kind = desktop::DesktopInput::Kind::Wheel;
  input.at = self->at_;
  // Two notches towards the user become -240.
  input.wheelDelta = -notches * kWheelDelta;
  self->deliver_(input);
}

// These events are ignored but still need handlers: libwayland aborts when an event's listener
// entry is null.
void PointerInput::OnAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerInput::OnAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerInput::OnAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

}  // namespace platform::wayland
