// One X11 desktop for the whole test program, installed as the process's desktop backend
// before any test runs (the display emulation binds to the backend on first use), on a private
// 1024 x 768 Xvfb. Null when Xvfb is not available.
#pragma once

#include <memory>
#include <string>

#include "platform/x11/x11_desktop.h"

namespace x11_test {

std::shared_ptr<platform::x11::X11Desktop> InstalledX11Desktop();
std::string InstalledX11Display();

}  // namespace x11_test
