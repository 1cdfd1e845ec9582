// The desktop colour on Wayland, which has no system colour of its own: the one kept in the
// user's registry ("Control Panel\Colors" "Background", "R G B"), else the default blue.
#pragma once

#include "platform/wintypes.h"

namespace platform::wayland {

inline constexpr COLORREF kDefaultDesktopColour = RGB(58, 110, 165);

COLORREF KeptDesktopColour();

}  // namespace platform::wayland
