// System colours, system parameters and the display mode, as the desktop reports them.
#pragma once

#include <functional>
#include <string>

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

// The desktop's state, set by the backend (virtual: by tests; X11: from the X server).
struct DisplayMode {
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 32;
  int refreshRate = 60;
};
DisplayMode CurrentDisplayMode();
// Changes the mode and tells every listener (the display emulation loses its surfaces).
void SetDisplayMode(const DisplayMode& mode);
using DisplayModeListener = std::function<void(const DisplayMode&)>;
int AddDisplayModeListener(DisplayModeListener listener);
void RemoveDisplayModeListener(int id);

void SetWorkArea(const RECT& area);  // default: the whole screen
// An extra listener called after a system colour change, once the top-level windows have been
// sent WM_SYSCOLORCHANGE.
void SetSysColorChangeNotifier(std::function<void()> notifier);
// Back to the defaults: 1024 x 768 x 32, background colour RGB(58, 110, 165), no wallpaper.
void ResetDesktopState();

// Keeps a picture of the visible screen where a user without a display can look at it: the
// virtual desktop writes it as desktop.png into $VELLORA_SNAPSHOT_DIR, else into
// $XDG_RUNTIME_DIR/vellora/ (else /tmp/vellora-<uid>/), replacing the previous one whole.
// False when it could not be written.
bool KeepScreenSnapshot();
// The file KeepScreenSnapshot writes.
std::string ScreenSnapshotPath();

}  // namespace platform::desktop
