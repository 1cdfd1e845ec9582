// The virtual desktop's entry in the platform's list of desktops ("virtual").
#pragma once

namespace platform::virtual_desktop {

void RegisterVirtualDesktop();

}  // namespace platform::virtual_desktop
