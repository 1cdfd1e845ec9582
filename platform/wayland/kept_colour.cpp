/*
 * Reads the user's desktop colour from the registry, and falls back to the default whenever the
 * value is missing, malformed or out of range.
 */
#include "platform/wayland/kept_colour.h"

#include <cstdio>

#include "platform/registry/registry.h"

namespace platform::wayland {

COLORREF KeptDesktopColour() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return kDefaultDesktopColour;
  }
  char text[64] = {};
  // The spared byte keeps the text zero-terminated.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LONG result = RegQueryValueEx(key, "Background", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
  RegCloseKey(key);
  unsigned r = 0, g = 0, b = 0;
  char extra = 0;
  // The trailing %c catches leftovers: "58 110 165" reads three fields and passes, "58 110 165 7"
  // reads four and is refused.
  if (result != ERROR_SUCCESS || type != REG_SZ || std::sscanf(text, "%u %u %u %c", &r, &g, &b, &extra) != 3 ||
      r > 255 || g > 255 || b > 255) {
    return kDefaultDesktopColour;
  }
  return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

}  // namespace platform::wayland
