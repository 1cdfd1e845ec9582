/*
 * Adapts the Wayland desktop to two plain functions, one that opens it and one that makes a
 * short-lived connection just to classify the display.
 */
#include "platform/desktop/desktop_entries.h"

#include "platform/wayland/compositor_link.h"
#include "platform/wayland/wayland_desktop.h"

namespace platform::wayland {

std::shared_ptr<desktop::DesktopBackend> OpenWaylandDesktop(const char* display) {
  // A std::string cannot be built from null, so null becomes the empty name.
  return WaylandDesktop::Open(display ? display : "");
}

desktop::DisplayAnswer WaylandDisplayAnswers(const char* display) {
  auto link = CompositorLink::Connect(display);
  if (!link) return desktop::DisplayAnswer::Silent;
  return link->OffersLayerShell() ? desktop::DisplayAnswer::Answers : desktop::DisplayAnswer::Unsuitable;
}

}  // namespace platform::wayland
