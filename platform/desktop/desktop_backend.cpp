/*
 * Derives a single output, covering the whole screen, from the current display mode.
 */
#include "platform/desktop/desktop_backend.h"

namespace platform::desktop {

std::vector<Output> DesktopBackend::Outputs() const {
  const DisplayMode mode = CurrentMode();
  return {Output{0, RECT{0, 0, mode.width, mode.height}}};
}

}  // namespace platform::desktop
