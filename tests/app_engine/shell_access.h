// The desktop shell as the scenarios see it, kept apart from the display headers.
#pragma once

#include <string>

namespace enginetest {
// Whether the notification area shows at least one icon.
bool TrayIconShown();
// Ends the desktop shell and starts a new one; whether the new one runs.
bool RestartDesktopShell();
// Sets the desktop's own wallpaper, as another program would.
bool SetOtherWallpaper(const char* path);
}  // namespace enginetest
