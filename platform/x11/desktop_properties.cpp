/*
 * Answers questions about the desktop by reading properties and the window tree from the server on
 * each call; no state is kept here between calls. Property reads go through ReadLongs, which turns
 * a missing, empty or wrongly typed property into an empty vector, so each caller needs one
 * fallback: the whole screen, no window, or false. The two activity checks build on these reads.
 */
#include "platform/x11/desktop_properties.h"

#include <X11/Xatom.h>

#include <vector>

namespace platform::x11 {
namespace {

// The property as 32-bit items (longs on the client side); empty when absent.
std::vector<unsigned long> ReadLongs(XConnection& connection, Window window, Atom property, Atom type,
                                     long maxItems = 64) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  // A type mismatch still returns Success, with the real type in actualType and no items, so the
  // type and format are tested before the data is used as longs.
  if (XGetWindowProperty(connection.display(), window, property, 0, maxItems, False, type, &actualType, &format, &count,
                         &remaining, &data) == Success &&
      actualType == type && format == 32 && data) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  // Xlib may hand back a buffer even when the checks above fail, so it is freed on either path.
  if (data) XFree(data);
  return items;
}

bool CoversMostOfRoot(XConnection& connection, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(connection.display(), window, &attributes)) return false;
  if (attributes.map_state != IsViewable) return false;
  const long rootArea = static_cast<long>(DisplayWidth(connection.display(), connection.screen())) *
                        DisplayHeight(connection.display(), connection.screen());
  // Ninety percent in whole numbers: on a 1920x1080 root the limit is 2073600 * 9 = 18662400, so
  // 1920x1000 (19200000) passes and 1920x900 (17280000) does not.
  return static_cast<long>(attributes.width) * attributes.height * 10 >= rootArea * 9;
}

}  // namespace

RECT ReadWorkArea(XConnection& connection) {
  const RECT screen{0, 0, DisplayWidth(connection.display(), connection.screen()),
                    DisplayHeight(connection.display(), connection.screen())};
  const auto desktops = ReadLongs(connection, connection.root(), connection.Intern("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 1);
  const auto areas = ReadLongs(connection, connection.root(), connection.Intern("_NET_WORKAREA"), XA_CARDINAL, 4 * 64);
  // Each desktop has four items, x, y, width and height: desktop 2 starts at item 8 and needs at
  // least 12 items, else the whole screen is returned.
  const std::size_t first = desktops.empty() ? 0 : desktops[0] * 4;
  if (areas.size() < first + 4) return screen;
  const auto x = static_cast<LONG>(areas[first]), y = static_cast<LONG>(areas[first + 1]);
  const auto w = static_cast<LONG>(areas[first + 2]), h = static_cast<LONG>(areas[first + 3]);
  if (w <= 0 || h <= 0) return screen;
  // Turns a size into edges: 0, 27, 1920, 1053 becomes {0, 27, 1920, 1080}.
  return RECT{x, y, x + w, y + h};
}

Window ReadActiveWindow(XConnection& connection) {
  const auto items = ReadLongs(connection, connection.root(), connection.Intern("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
  return items.empty() ? None : static_cast<Window>(items[0]);
}

bool IsDesktopTypeWindow(XConnection& connection, Window window) {
  const Atom desktopType = connection.Intern("_NET_WM_WINDOW_TYPE_DESKTOP");
  for (unsigned long type : ReadLongs(connection, window, connection.Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM)) {
    if (type == desktopType) return true;
  }
  return false;
}

Window FindCoveringDesktopWindow(XConnection& connection) {
  Display* display = connection.display();
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, connection.root(), &rootReturn, &parent, &children, &count)) return None;
  Window found = None;
  for (unsigned i = 0; i < count && found == None; ++i) {
    // Only the root's child is measured; a client found inside a frame is accepted on the frame's
    // size.
    if (!CoversMostOfRoot(connection, children[i])) continue;
    if (IsDesktopTypeWindow(connection, children[i])) {
      found = children[i];
      continue;
    }
    // A window manager may have framed it: look one level down.
    Window* inner = nullptr;
    unsigned innerCount = 0;
    if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) {
      for (unsigned j = 0; j < innerCount && found == None; ++j) {
        if (IsDesktopTypeWindow(connection, inner[j])) found = inner[j];
      }
      if (inner) XFree(inner);
    }
  }
  if (children) XFree(children);
  return found;
}

bool DesktopHasKeyboardFocus(XConnection& connection) {
  const Window active = ReadActiveWindow(connection);
  // Stricter than DesktopIsActive: an active window of the desktop type counts as a client here
  // and gives false.
  if (active != None && active != connection.root()) return false;
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(connection.display(), &focus, &revertTo);
  return focus == None || focus == PointerRoot || focus == connection.root();
}

bool DesktopIsActive(XConnection& connection, Window active) {
  return active == None || active == connection.root() || IsDesktopTypeWindow(connection, active);
}

}  // namespace platform::x11
