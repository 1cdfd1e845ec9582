/*
 * Forwards each call to the platform shell, so callers need not include its header.
 */
#include "tests/app_engine/shell_access.h"

#include "platform/shell/shell.h"

namespace enginetest {
// Any listed icon counts; none is singled out.
bool TrayIconShown() { return !platform::shell::TrayIcons().empty(); }
bool RestartDesktopShell() { return platform::shell::RestartShell(); }
bool SetOtherWallpaper(const char* path) { return platform::shell::SetDesktopWallpaper(path); }
}  // namespace enginetest
