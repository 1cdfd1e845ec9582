/*
 * Brings the platform up and takes it down in a fixed order. The constructor builds the shared
 * tables, obtains the backend, binds it, then creates and binds the display adapter on top; the
 * destructor undoes this from the shell downwards.
 */
#include "platform/process/platform_process.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/process/desktop_choice.h"
#include "platform/registry/key_handle_table.h"
#include "platform/shell/shell.h"
#include "platform/user/window_manager.h"

namespace platform::process {
namespace {

// Called from the member initialiser, so the tables are built before a backend is chosen; a given
// backend skips the environment's choice.
std::shared_ptr<desktop::DesktopBackend> BuildTablesAndChoose(std::shared_ptr<desktop::DesktopBackend> given) {
  kernel::PlatformMilliseconds();  // the clock
  kernel::BuildHandleTable();
  registry::BuildKeyHandleTable();
  user::WindowManager::Instance();
  return given ? std::move(given) : MakeChosenDesktop();
}

}  // namespace

PlatformProcess::PlatformProcess(std::shared_ptr<desktop::DesktopBackend> backend)
    : backend_(BuildTablesAndChoose(std::move(backend))) {
  desktopBinding_.emplace(*backend_);
  adapter_ = std::make_unique<ddraw::DisplayAdapter>(backend_);
  adapterBinding_.emplace(*adapter_);
}

PlatformProcess::~PlatformProcess() {
  shell::StopShell();
  // The adapter is stopped while still bound, and each binding is released before the object it
  // refers to.
  adapter_->Stop();
  adapterBinding_.reset();
  adapter_.reset();
  desktopBinding_.reset();
}

}  // namespace platform::process
