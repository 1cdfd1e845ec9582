// System colours, system parameters and the display mode, answered by the desktop backend.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/desktop/process_desktop.h"
#include "platform/user/system_params.h"
#include "platform/user/user.h"

namespace platform::desktop {
// Answers queries about the screen and desktop by asking the process's desktop backend on every
// call, so nothing is cached here. Metrics and display settings both derive from the backend's
// current mode and therefore agree while that mode stays the same. Colour and wallpaper changes go
// straight to the backend, and a colour change is then announced to the windows.
DisplayMode CurrentDisplayMode() { return ProcessDesktop().CurrentMode(); }

bool SetDisplayMode(const DisplayMode& mode) { return ProcessDesktop().RequestMode(mode); }

}  // namespace platform::desktop

using platform::desktop::ProcessDesktop;

DWORD GetSysColor(int element) {
  // The background is the one colour kept; other elements read as 0.
  if (element != COLOR_BACKGROUND) return 0;
  return ProcessDesktop().BackgroundColour();
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* values) {
  if (count <= 0 || !elements || !values) return FALSE;
  platform::desktop::DesktopBackend& backend = ProcessDesktop();
  for (int i = 0; i < count; ++i) {
    // The mask keeps the three colour bytes and drops the top one: 0x01FF8000 is stored as
    // 0x00FF8000. Other elements are passed over without failing the call.
    if (elements[i] == COLOR_BACKGROUND) backend.SetBackgroundColour(values[i] & 0x00FFFFFF);
  }
  // Sent once after the whole list, without waiting for windows of other threads to handle it.
  SendNotifyMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT) {
  platform::desktop::DesktopBackend& backend = ProcessDesktop();
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pv) return FALSE;
      *static_cast<RECT*>(pv) = backend.WorkArea();
      return TRUE;
    }
    case SPI_SETDESKWALLPAPER:
      backend.SetWallpaperPath(pv ? static_cast<const char*>(pv) : "");
      return TRUE;
    case SPI_GETDESKWALLPAPER: {
      // `param` is the buffer size; at zero there is no room for the terminator, and the unsigned
      // `param - 1` below would wrap.
      if (!pv || param == 0) return FALSE;
      const std::string path = backend.WallpaperPath();
      // A longer path is cut to fit: a buffer of 10 gets at most 9 characters and the terminator.
      std::size_t copied = std::min<std::size_t>(path.size(), param - 1);
      std::memcpy(pv, path.data(), copied);
      static_cast<char*>(pv)[copied] = '\0';
      return TRUE;
    }
    default:
      return FALSE;
  }
}

int GetSystemMetrics(int index) {
  const platform::desktop::DisplayMode mode = ProcessDesktop().CurrentMode();
  if (index == SM_CXSCREEN) return mode.width;
  if (index == SM_CYSCREEN) return mode.height;
  return 0;
}

BOOL EnumDisplaySettings(LPCSTR device, DWORD modeNumber, DEVMODE* mode) {
  if (device || modeNumber != ENUM_CURRENT_SETTINGS || !mode) return FALSE;
  const platform::desktop::DisplayMode current = ProcessDesktop().CurrentMode();
  // dmFields names the members filled below; the rest of the caller's structure is left as it was.
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(current.bitsPerPixel);
  mode->dmPelsWidth = static_cast<DWORD>(current.width);
  mode->dmPelsHeight = static_cast<DWORD>(current.height);
  mode->dmDisplayFrequency = static_cast<DWORD>(current.refreshRate);
  return TRUE;
}
