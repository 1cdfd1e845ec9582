// The X11 desktop's entry in the platform's list of desktops ("x11").
#pragma once

namespace platform::x11 {

void RegisterX11Desktop();

}  // namespace platform::x11
