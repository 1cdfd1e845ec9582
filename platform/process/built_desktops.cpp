// The desktops this platform is built with: the one place that lists them.
#include <mutex>

#include "platform/process/desktop_choice.h"
#include "platform/virtual/virtual_registration.h"
#include "platform/x11/x11_registration.h"

namespace platform::process {

void RegisterBuiltDesktops() {
  static std::once_flag once;
  std::call_once(once, [] {
    virtual_desktop::RegisterVirtualDesktop();
    x11::RegisterX11Desktop();
  });
}

}  // namespace platform::process
