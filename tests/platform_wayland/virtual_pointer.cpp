/*
 * Drives a pointer device on a Wayland compositor over a connection of its own. Connect collects
 * the seat and the device manager through the registry callbacks, then creates the device. From
 * then on each action queues its requests with the next value of time_ and ends in Send. The
 * object owns the connection and what was bound on it, so the destructor also cleans up after a
 * Connect that gave up halfway.
 */
#include "tests/platform_wayland/virtual_pointer.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>

#include "wayland_protocols/wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace wayland_test {

std::unique_ptr<VirtualPointer> VirtualPointer::Connect(const std::string& socket) {
  wl_display* display = wl_display_connect(socket.c_str());
  if (!display) return nullptr;
  std::unique_ptr<VirtualPointer> made(new VirtualPointer(display));
  // Static because libwayland keeps the pointer to the listener instead of copying the table.
  static const wl_registry_listener listener = {.global = &OnGlobal, .global_remove = &OnGlobalRemove};
  made->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(made->registry_, &listener, made.get());
  // The compositor announces its globals before it answers this roundtrip, so a manager still null
  // here is not offered. A missing seat is no failure: the protocol accepts a null one.
  if (wl_display_roundtrip(display) < 0 || !made->manager_) return nullptr;
  made->pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(made->manager_, made->seat_);
  if (wl_display_roundtrip(display) < 0) return nullptr;
  return made;
}

VirtualPointer::~VirtualPointer() {
  if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
  if (manager_) zwlr_virtual_pointer_manager_v1_destroy(manager_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  // Disconnecting does not flush, so this roundtrip is what delivers the destroy requests queued
  // above.
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

void VirtualPointer::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                              std::uint32_t) {
  auto* self = static_cast<VirtualPointer*>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    self->manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
    self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

void VirtualPointer::OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

// The frame marks the requests before it as one event. The roundtrip returns once the compositor
// has handled them, but other clients may receive the result later, so a test must still wait for
// it.
void VirtualPointer::Send() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  wl_display_roundtrip(display_);
}

void VirtualPointer::MoveTo(int x, int y, int width, int height) {
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, time_++, static_cast<std::uint32_t>(x),
                                          static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(width),
                                          static_cast<std::uint32_t>(height));
  Send();
}

void VirtualPointer::TurnWheel(int steps) {
  zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
  // Each notch counts as 15 units of scrolling: steps = -2 sends the distance -30 and the discrete
  // count -2.
  zwlr_virtual_pointer_v1_axis_discrete(pointer_, time_++, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                        wl_fixed_from_int(15 * steps), steps);
  Send();
}

void VirtualPointer::Click(std::uint32_t button) {
  zwlr_virtual_pointer_v1_button(pointer_, time_++, button, WL_POINTER_BUTTON_STATE_PRESSED);
  Send();
  zwlr_virtual_pointer_v1_button(pointer_, time_++, button, WL_POINTER_BUTTON_STATE_RELEASED);
  Send();
}

}  // namespace wayland_test
