#include "platform/virtual/virtual_registration.h"

#include "platform/desktop/backend_registry.h"
#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {
namespace {

// Headless: it runs anywhere and needs no display.
std::shared_ptr<desktop::DesktopBackend> Open(const char*) { return std::make_shared<VirtualDesktop>(); }

}  // namespace

void RegisterVirtualDesktop() { desktop::RegisterBackend({"virtual", &Open, nullptr, nullptr}); }

}  // namespace platform::virtual_desktop
