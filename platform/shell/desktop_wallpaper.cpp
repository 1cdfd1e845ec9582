// The desktop wallpaper as the display settings set it.
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/user/system_params.h"

namespace platform::shell {

bool SetDesktopWallpaper(const std::string& path) {
  // The registry is written even when this call fails, and the answer is true only if both steps
  // succeeded. The const_cast is there because the parameter is an untyped, non-const pointer.
  bool systemSet = SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()), 0) != FALSE;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  // A REG_SZ size counts the terminating null, so an 8-character path is stored as 9 bytes and an
  // empty one as 1.
  LONG stored = RegSetValueEx(key, kWallpaperValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return systemSet && stored == ERROR_SUCCESS;
}

}  // namespace platform::shell
