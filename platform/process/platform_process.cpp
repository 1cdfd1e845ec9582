#include "platform/process/platform_process.h"

#include "platform/ddraw/display_lifetime.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/process/desktop_choice.h"
#include "platform/registry/key_handle_table.h"
#include "platform/user/window_manager.h"

namespace platform::process {

PlatformProcess::PlatformProcess(std::shared_ptr<desktop::DesktopBackend> backend) {
  kernel::PlatformMilliseconds();  // the clock
  kernel::BuildHandleTable();
  registry::BuildKeyHandleTable();
  user::WindowManager::Instance();
  backend_ = backend ? std::move(backend) : MakeChosenDesktop();
  desktop::InstallBackend(backend_);
  ddraw::StartDisplayEmulation();
}

PlatformProcess::~PlatformProcess() {
  ddraw::StopDisplayEmulation();
  desktop::InstallBackend(nullptr);
}

}  // namespace platform::process
