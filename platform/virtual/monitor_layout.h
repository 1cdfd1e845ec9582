// The monitors a virtual desktop pretends to have, written as X's geometry strings:
// "1280x1024+0+0,1024x768+1280+0". The first is the primary monitor; the screen is the smallest
// rectangle from (0, 0) that holds them all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform::virtual_desktop {

// The monitors `text` names, or nothing with the reason in `problem` (a malformed entry, a size
// of 0 or beyond 16384, a place off the screen's top or left).
std::optional<std::vector<RECT>> ParseMonitorLayout(const std::string& text, std::string& problem);

// The screen that holds every monitor: from (0, 0) to the farthest right and bottom edge.
RECT ScreenOfMonitors(const std::vector<RECT>& monitors);

}  // namespace platform::virtual_desktop
