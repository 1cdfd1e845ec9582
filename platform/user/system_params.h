// System colours, system parameters and the display mode, as the desktop backend reports them.
#pragma once

#include "platform/desktop/desktop_backend.h"
#include "platform/wintypes.h"

constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;

DWORD GetSysColor(int element);
// Changes system colours and sends WM_SYSCOLORCHANGE to every top-level window: at once to
// the calling thread's windows, without waiting to those of other threads.
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);

constexpr UINT SPI_SETDESKWALLPAPER = 0x0014;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETDESKWALLPAPER = 0x0073;
constexpr UINT SPIF_UPDATEINIFILE = 0x01;
constexpr UINT SPIF_SENDCHANGE = 0x02;
// SPI_GETWORKAREA: pv is a RECT*. SPI_SETDESKWALLPAPER: pv is the path (char*).
// SPI_GETDESKWALLPAPER: param is the buffer size, pv the buffer.
BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT winIni);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

struct DEVMODE {
  WORD dmSize = sizeof(DEVMODE);
  DWORD dmFields = 0;
  DWORD dmBitsPerPel = 0;
  DWORD dmPelsWidth = 0;
  DWORD dmPelsHeight = 0;
  DWORD dmDisplayFrequency = 0;
};
constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
// Only ENUM_CURRENT_SETTINGS of the primary display (device null) is answered.
BOOL EnumDisplaySettings(LPCSTR device, DWORD modeNumber, DEVMODE* mode);

namespace platform::desktop {

// The desktop's state as the backend of the process reports it.
DisplayMode CurrentDisplayMode();
// Asks the backend for another mode (the virtual desktop always grants it; the display
// emulation then loses its video memory). False when the backend refuses.
bool SetDisplayMode(const DisplayMode& mode);

}  // namespace platform::desktop
