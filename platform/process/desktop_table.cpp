/*
 * Holds the constant table that ties each desktop's name to its display variable and functions.
 * Automatic choice walks the rows in order, so moving a row changes which desktop is preferred.
 */
#include "platform/process/desktop_table.h"

#include "platform/desktop/desktop_entries.h"

namespace platform::process {
namespace {

// Fits a yes-or-no probe to the table's three-way answer; it never gives Unsuitable, so the X11
// row needs no line for that case.
desktop::DisplayAnswer X11Answers(const char* display) {
  return x11::X11DisplayAnswers(display) ? desktop::DisplayAnswer::Answers : desktop::DisplayAnswer::Silent;
}

// A Wayland session also sets $DISPLAY for XWayland, whose root nobody sees: Wayland comes first.
constexpr DesktopEntry kDesktops[] = {
    {kVirtualDesktopName, nullptr, &virtual_desktop::OpenVirtualDesktop, nullptr, nullptr, nullptr},
    {kWaylandDesktopName, "WAYLAND_DISPLAY", &wayland::OpenWaylandDesktop, &wayland::WaylandDisplayAnswers,
     wayland::kNoBackgroundLayer, nullptr},
    {kX11DesktopName, "DISPLAY", &x11::OpenX11Desktop, &X11Answers, nullptr, &x11::PostToX11Shows},
};

}  // namespace

std::span<const DesktopEntry> DesktopTable() { return kDesktops; }

const DesktopEntry* FindDesktop(const std::string& name) {
  for (const DesktopEntry& entry : kDesktops) {
    // Compares the text, not the pointers; the row returned lives as long as the program.
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

}  // namespace platform::process
