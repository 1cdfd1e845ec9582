// The virtual desktop's picture of its visible screen, for users without a display.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/virtual/frame_recording.h"
#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {
namespace {

bool IsSharedTemporaryFolder() {
  const char* folder = std::getenv("VELLORA_SNAPSHOT_DIR");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return !(folder && *folder) && !(runtime && *runtime);
}

std::string SnapshotFolder() {
  if (const char* folder = std::getenv("VELLORA_SNAPSHOT_DIR"); folder && *folder) return folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return std::string(runtime) + "/vellora";
  return "/tmp/vellora-" + std::to_string(::getuid());
}

// A folder below /tmp must be this user's own, private and not a link.
bool MakePrivateFolder(const std::string& folder) {
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 0077) == 0;
}

}  // namespace

bool VirtualDesktop::KeepScreenSnapshot() {
  const std::string folder = SnapshotFolder();
  if (IsSharedTemporaryFolder()) {
    if (!MakePrivateFolder(folder)) return false;
  } else {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
  }
  return SaveSnapshotPng(folder + "/desktop.png");
}

}  // namespace platform::virtual_desktop
