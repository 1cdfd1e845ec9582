// The platform process of a test program. The entry point runs every test program on the
// virtual desktop; a test environment that tests another desktop ends that platform process and
// makes one on the desktop it wants (before any test runs), and goes back to the virtual desktop
// when it tears down.
#pragma once

#include <memory>

#include "platform/desktop/desktop_backend.h"
#include "platform/process/platform_process.h"

namespace tests {

// Ends the running platform process (if any) and makes one on `backend` (null: the desktop the
// environment chooses, which test_main makes the virtual desktop). The last one ends at exit,
// after the objects that tests left in statics (a demo's surfaces) have gone.
platform::process::PlatformProcess& RunPlatformOn(std::shared_ptr<platform::desktop::DesktopBackend> backend);

}  // namespace tests
