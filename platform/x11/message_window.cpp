/*
 * Carries small messages between processes through hidden X windows. A receiver creates a window
 * tagged with a fixed class and name; a sender searches the root's children for that tag and sends
 * each match a ClientMessage whose type is the atom of the message name. Both sides therefore have
 * to use the same tag and message name.
 */
#include "platform/x11/message_window.h"

#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace platform::x11 {
namespace {

bool HasOurClass(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  // Both strings must match exactly; either may be null, so they are checked before strcmp.
  const bool ours = hint.res_class && hint.res_name && std::strcmp(hint.res_class, kMessageWindowClass) == 0 &&
                    std::strcmp(hint.res_name, kMessageWindowName) == 0;
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return ours;
}

std::vector<Window> FindMessageWindows(XConnection& connection) {
  Window rootReturn = None, parent = None;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> found;
  if (!XQueryTree(connection.display(), connection.root(), &rootReturn, &parent, &children, &count)) return found;
  // Only direct children of the root are searched, which is where CreateMessageWindow puts its
  // window.
  for (unsigned i = 0; i < count; ++i) {
    if (HasOurClass(connection.display(), children[i])) found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

Window CreateMessageWindow(XConnection& connection) {
  Display* display = connection.display();
  XSetWindowAttributes attributes{};
  // An InputOnly window must have border width and depth 0. The value mask is 0, so `attributes`
  // is not read.
  const Window window = XCreateWindow(display, connection.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                      &attributes);
  XClassHint hint{};
  // The hint's fields are non-const char pointers, hence the writable copies.
  std::string name = kMessageWindowName, className = kMessageWindowClass;
  hint.res_name = name.data();
  hint.res_class = className.data();
  XSetClassHint(display, window, &hint);
  XStoreName(display, window, kMessageWindowName);
  return window;
}

int SendRegisteredMessage(XConnection& connection, const std::string& name, std::uint32_t wParam, std::int32_t lParam) {
  const Atom type = connection.Intern(name.c_str());
  int sent = 0;
  for (Window window : FindMessageWindows(connection)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(wParam);
    event.xclient.data.l[1] = static_cast<long>(lParam);
    // Counts events Xlib could queue, not events received. With an empty mask the event goes to
    // the client that created the window.
    if (XSendEvent(connection.display(), window, False, NoEventMask, &event)) ++sent;
  }
  // Pushes the queued events to the server before a caller can close the connection.
  connection.SyncWithoutErrors();
  return sent;
}

int SendRegisteredMessage(const std::string& displayName, const std::string& name, std::uint32_t wParam,
                          std::int32_t lParam) {
  auto connection = XConnection::Open(displayName);
  // A result of 0 can mean that the display did not open or that no window matched.
  return connection ? SendRegisteredMessage(*connection, name, wParam, lParam) : 0;
}

}  // namespace platform::x11
