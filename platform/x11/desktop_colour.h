// The desktop's own colour: the root window's background colour as the user left it (with
// `xsetroot -solid`, say). Read back from the screen only where the screen shows the root's own
// background and that is one colour everywhere; otherwise the colour kept from an earlier read,
// under "Control Panel\Colors" "Background" ("R G B") in the user's registry. A picture's pixels
// never become the desktop colour: not another program's wallpaper, not a picture an earlier
// run left, not what a compositing manager paints where no wallpaper is published.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/wintypes.h"
#include "platform/x11/x_connection.h"

namespace platform::x11 {

inline constexpr COLORREF kFallbackDesktopColour = RGB(58, 110, 165);

constexpr std::uint32_t ToXrgb(COLORREF colour) {
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) | (static_cast<std::uint32_t>(GetGValue(colour)) << 8) |
         GetBValue(colour);
}
constexpr COLORREF FromXrgb(std::uint32_t xrgb) {
  return RGB(static_cast<BYTE>(xrgb >> 16), static_cast<BYTE>(xrgb >> 8), static_cast<BYTE>(xrgb));
}

// The plain colour the root shows where no window covers it; none when a wallpaper pixmap is
// published (or an earlier run's note of one is left), a compositing manager draws the screen,
// the uncovered places looked at do not all show one colour, or windows cover every one.
std::optional<COLORREF> ReadPlainRootColour(XConnection& connection);

std::optional<COLORREF> ReadKeptDesktopColour();
void KeepDesktopColour(COLORREF colour);

// The user's colour at start: read back (and kept), else the kept one, else the fallback.
COLORREF DesktopColourAtStart(XConnection& connection);

}  // namespace platform::x11
