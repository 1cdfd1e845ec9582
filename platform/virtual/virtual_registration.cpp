// The virtual desktop's entry in the platform's list of desktops ("virtual"), made when the
// platform library loads: nothing outside this realisation names it but by that name.
#include "platform/desktop/backend_registry.h"
#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {
namespace {

// Headless: it runs anywhere and needs no display.
std::shared_ptr<desktop::DesktopBackend> Open(const char*) { return std::make_shared<VirtualDesktop>(); }

const bool kRegistered = (desktop::RegisterBackend({"virtual", &Open, nullptr, nullptr}), true);

}  // namespace

}  // namespace platform::virtual_desktop
