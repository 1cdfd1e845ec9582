// The desktop's shared state: system colours, work area, wallpaper and display mode.
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user/system_params.h"
#include "platform/user/user.h"

namespace platform::desktop {
namespace {

constexpr COLORREF kDefaultBackground = RGB(58, 110, 165);

struct DesktopState {
  std::mutex lock;
  DisplayMode mode;
  COLORREF background = kDefaultBackground;
  std::optional<RECT> workArea;
  std::string wallpaper;
  std::map<int, DisplayModeListener> listeners;
  int nextListener = 1;
  std::function<void()> colourNotifier;
};

DesktopState& State() {
  static DesktopState state;
  return state;
}

}  // namespace

DisplayMode CurrentDisplayMode() {
  std::lock_guard guard(State().lock);
  return State().mode;
}

void SetDisplayMode(const DisplayMode& mode) {
  std::vector<DisplayModeListener> listeners;
  {
    std::lock_guard guard(State().lock);
    State().mode = mode;
    for (auto& [id, listener] : State().listeners) listeners.push_back(listener);
  }
  for (auto& listener : listeners) listener(mode);
}

int AddDisplayModeListener(DisplayModeListener listener) {
  std::lock_guard guard(State().lock);
  int id = State().nextListener++;
  State().listeners.emplace(id, std::move(listener));
  return id;
}

void RemoveDisplayModeListener(int id) {
  std::lock_guard guard(State().lock);
  State().listeners.erase(id);
}

void SetWorkArea(const RECT& area) {
  std::lock_guard guard(State().lock);
  State().workArea = area;
}

void SetSysColorChangeNotifier(std::function<void()> notifier) {
  std::lock_guard guard(State().lock);
  State().colourNotifier = std::move(notifier);
}

void ResetDesktopState() {
  std::lock_guard guard(State().lock);
  State().mode = DisplayMode{};
  State().background = kDefaultBackground;
  State().workArea.reset();
  State().wallpaper.clear();
}

}  // namespace platform::desktop

using namespace platform::desktop;

DWORD GetSysColor(int element) {
  if (element != COLOR_BACKGROUND) return 0;
  std::lock_guard guard(State().lock);
  return State().background;
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* values) {
  if (count <= 0 || !elements || !values) return FALSE;
  std::function<void()> notifier;
  {
    std::lock_guard guard(State().lock);
    for (int i = 0; i < count; ++i) {
      if (elements[i] == COLOR_BACKGROUND) State().background = values[i] & 0x00FFFFFF;
    }
    notifier = State().colourNotifier;
  }
  SendNotifyMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
  if (notifier) notifier();
  return TRUE;
}

BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT) {
  std::lock_guard guard(State().lock);
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pv) return FALSE;
      RECT whole{0, 0, State().mode.width, State().mode.height};
      *static_cast<RECT*>(pv) = State().workArea.value_or(whole);
      return TRUE;
    }
    case SPI_SETDESKWALLPAPER:
      State().wallpaper = pv ? static_cast<const char*>(pv) : "";
      return TRUE;
    case SPI_GETDESKWALLPAPER: {
      if (!pv || param == 0) return FALSE;
      const std::string& path = State().wallpaper;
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
  std::lock_guard guard(State().lock);
  if (index == SM_CXSCREEN) return State().mode.width;
  if (index == SM_CYSCREEN) return State().mode.height;
  return 0;
}

BOOL EnumDisplaySettings(LPCSTR device, DWORD modeNumber, DEVMODE* mode) {
  if (device || modeNumber != ENUM_CURRENT_SETTINGS || !mode) return FALSE;
  DisplayMode current = CurrentDisplayMode();
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(current.bitsPerPixel);
  mode->dmPelsWidth = static_cast<DWORD>(current.width);
  mode->dmPelsHeight = static_cast<DWORD>(current.height);
  mode->dmDisplayFrequency = static_cast<DWORD>(current.refreshRate);
  return TRUE;
}
