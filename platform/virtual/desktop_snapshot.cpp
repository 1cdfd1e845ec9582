// The virtual desktop's picture of its visible screen, for users without a display.
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>

#include "platform/kernel/runtime_folder.h"
#include "platform/virtual/frame_recording.h"
#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {
namespace {

constexpr char kSnapshotName[] = "desktop.png";

// A folder the user named is taken as named (made when missing); the runtime folder only when
// it is the user's private one.
kernel::UniqueFd SnapshotFolder() {
  const char* chosen = std::getenv("VELLORA_SNAPSHOT_DIR");
  if (!(chosen && *chosen)) return kernel::OpenRuntimeFolder();
  std::error_code error;
  std::filesystem::create_directories(chosen, error);
  return kernel::UniqueFd(::open(chosen, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

// desktop.png into $VELLORA_SNAPSHOT_DIR (made when missing), else into the user's runtime
// folder when it is a private one, replacing it whole.
bool VirtualDesktop::KeepScreenSnapshot() {
  const kernel::UniqueFd folder = SnapshotFolder();
  return folder.Valid() && SavePngIn(VisibleScreen(), folder.Get(), kSnapshotName);
}

}  // namespace platform::virtual_desktop
