// The desktop's own colour: the root window's background colour as the user left it. Read back
// from the screen where the root shows a plain colour; otherwise the colour kept from an
// earlier read, under "Control Panel\Colors" "Background" ("R G B") in the user's registry.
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
// published, the root shows a pattern, or windows cover every place looked at.
std::optional<COLORREF> ReadPlainRootColour(XConnection& connection);

std::optional<COLORREF> ReadKeptDesktopColour();
void KeepDesktopColour(COLORREF colour);

// The user's colour at start: read back (and kept), else the kept one, else the fallback.
COLORREF DesktopColourAtStart(XConnection& connection);

}  // namespace platform::x11
