// Registered messages between processes on an X display: a ClientMessage whose type is the
// atom of the message's name, data.l[0] = wParam and data.l[1] = lParam (32 bits each), sent to
// the hidden window of every running show, found by its class.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "platform/wintypes.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

inline constexpr const char* kMessageWindowClass = "VelloraMessages";
inline constexpr const char* kMessageWindowName = "vellora-messages";

// The show's hidden receiving window: never mapped, input-only, with our class and name.
Window CreateMessageWindow(XConnection& connection);

// Sends the message to every show's window on the display; how many windows it was sent to.
int SendRegisteredMessage(XConnection& connection, const std::string& name, std::uint32_t wParam, std::int32_t lParam);
int SendRegisteredMessage(const std::string& displayName, const std::string& name, std::uint32_t wParam,
                          std::int32_t lParam);

}  // namespace platform::x11
