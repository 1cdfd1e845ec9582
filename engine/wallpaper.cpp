/*
 * Shows one picture from start to end: load and size it, mark the show running, pick a show mode,
 * call the presenter of that mode and return to idle. A redraw loads the same way but copies the
 * picture to the overlay itself, at a placement corrected for the current screen. The transition
 * state links the running show with stop requests from other threads. Surfaces and screen size are
 * borrowed from the display device and have to be taken again after it rebuilds them.
 */
#include "engine/wallpaper.h"

#include <exception>

#include "settings/settings.h"
#include "display/display_device.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "display/surface_set.h"
#include "engine/picture_sizing.h"
#include "engine/wallpaper_section_scope.h"
#include "platform/user/system_params.h"

namespace {

constexpr DWORD kLastRgbFormat = 9;

}  // namespace

CWallpaper::CWallpaper(RECT* placementRect, RECT* visiblePartRect, HWND window, int blockSize, int speed,
                       CDisplayDevice* device, CSettings& settingsRecord, CRITICAL_SECTION* lock)
    : CPictureList(settingsRecord),
      mainWindow(window),
      wallpaperLock(lock),
      visiblePart(visiblePartRect),
      placement(placementRect),
      effectBlockSize(blockSize),
      effectSpeed(speed),
      settings(settingsRecord),
      presenters(InstalledShowPresenters()) {
  TakeDeviceSurfaces(device);
}

// The release takes the wallpaper lock, so that lock has to outlive this object.
CWallpaper::~CWallpaper() { ReleasePictureSurface(); }

void CWallpaper::TakeDeviceSurfaces(CDisplayDevice* device) {
  displayDevice = device;
  const SurfaceSet* set = device ? device->Surfaces() : nullptr;
  directDraw = set ? set->directDraw : nullptr;
  overlay = set ? set->overlay : nullptr;
  backBuffer = set ? set->backBuffer : nullptr;
  screenBuffer = set ? set->screenBuffer : nullptr;
  screenWidth = device ? static_cast<DWORD>(device->ScreenWidth()) : 0;
  screenHeight = device ? static_cast<DWORD>(device->ScreenHeight()) : 0;
  effectWidth = screenWidth;
  effectHeight = screenHeight;
  // Comes after the overlay pointer is replaced, since the index describes the new overlay;
  // formats above 9 hold pixels in pairs, hence a step of 2.
  xStep = FormatIndex() > kLastRgbFormat ? 2 : 1;
}

void CWallpaper::SetDisplayLock(CRITICAL_SECTION* lock) { displayLock_.store(lock); }

CRITICAL_SECTION* CWallpaper::DisplayLock() const { return displayLock_.load(); }

void CWallpaper::RebuildAfterRestore(CDisplayDevice* device) { TakeDeviceSurfaces(device); }

void CWallpaper::EndMove() {
  try {
    ReleasePictureSurface();
  } catch (const std::exception&) {  // the platform ran out of memory while letting it go
    // Assigning null destroys a surface that the failed release left behind, so the member ends up
    // empty either way.
    pictureSurface = nullptr;
  }
}

void CWallpaper::RequestAbort() {
  LONG running = kTransitionRunning;
  // The exchange succeeds only from 1: a request made while idle leaves 0 and cannot carry over
  // into the next show.
  transitionState.compare_exchange_strong(running, kTransitionStopRequested, std::memory_order_relaxed);
}

void CWallpaper::SetTransitionState(LONG state) {
  CriticalSectionScope lock(wallpaperLock);
  transitionState.store(state, std::memory_order_relaxed);
}

void CWallpaper::StartShowUnlessStopRequested() {
  CriticalSectionScope lock(wallpaperLock);
  // A stop request that is already pending survives, so the show about to start still sees it.
  if (transitionState.load(std::memory_order_relaxed) != kTransitionStopRequested) {
    transitionState.store(kTransitionRunning, std::memory_order_relaxed);
  }
}

bool CWallpaper::PresentCurrent(int represent) {
  // A picture or surface the platform found no memory for is a picture not shown.
  try {
    if (!LoadCurrentPicture()) return false;
  } catch (const std::exception&) {
    return false;
  }
  StartShowUnlessStopRequested();
  // Needs the size and the shrunk flag of the picture just loaded. On a 1920 x 1080 screen, 2560 x
  // 1000 is wider only (mode 3), while exactly 1920 x 1080 counts as fitting.
  showMode = engine::ChooseShowMode(pictureWidth, pictureHeight, screenWidth, screenHeight, shrunk);
  bool shown = false;
  try {
    shown = RunPresenter(represent);
  } catch (const std::exception&) {
    shown = false;
  }
  // Also reached when the presenter threw; a leftover stop request would otherwise cut the next
  // show short.
  SetTransitionState(kTransitionIdle);
  return shown;
}

bool CWallpaper::RunPresenter(int represent) {
  // A routine that was not installed counts as a picture not shown.
  auto run = [this](bool (*routine)(CWallpaper&)) { return routine && routine(*this); };
  switch (showMode) {
    case engine::kModeLarger:
      return run(presenters.larger);
    case engine::kModeWider:
      return run(presenters.wider);
    case engine::kModeTaller:
      return run(presenters.taller);
    default:
      return presenters.fitting && presenters.fitting(*this, represent);
  }
}

bool CWallpaper::Redraw() {
  try {
    DEVMODE mode{};
    EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    const LONG screenW = static_cast<LONG>(mode.dmPelsWidth);
    const LONG screenH = static_cast<LONG>(mode.dmPelsHeight);
    if (!LoadCurrentPicture()) return false;
    StartShowUnlessStopRequested();
    KeepPlacementInside(screenW, screenH);
    RedrawAtPlacement(screenW, screenH);
  } catch (const std::exception&) {  // no memory for the picture: nothing redrawn
  }
  SetTransitionState(kTransitionIdle);
  return false;
}

// After a mode change the placement is moved (or cut) so that the picture stays inside the
// new screen; both axes are treated as soon as either edge leaves it.
void CWallpaper::KeepPlacementInside(LONG screenW, LONG screenH) {
  if (!placement || !visiblePart) return;
  RECT& place = *placement;
  if (place.right <= screenW && place.bottom <= screenH) return;
  // Too wide for the screen: placement and visible part are cut to the same width, because the
  // copy that follows does not scale. On a 1280 screen the placement becomes 0 to 1280, and a
  // visible part starting at 100 ends at 1380.
  if (place.right - place.left > screenW) {
    place.left = 0;
    place.right = screenW;
    visiblePart->right = visiblePart->left + screenW;
  } else {
    // The signed shift puts the right edge on the screen's edge and keeps the width: 1000 to 1600
    // on a 1280 screen shifts by -320 to 680 to 1280.
    const LONG shift = screenW - place.right;
    place.left += shift;
    place.right += shift;
  }
  if (place.bottom - place.top > screenH) {
    place.top = 0;
    place.bottom = screenH;
    visiblePart->bottom = visiblePart->top + screenH;
  } else {
    const LONG shift = screenH - place.bottom;
    place.top += shift;
    place.bottom += shift;
  }
}

bool CWallpaper::RedrawAtPlacement(LONG screenW, LONG screenH) {
  if (!screenBuffer || !overlay || !pictureSurface || !placement || !visiblePart) return false;
  // The frame is composed in the screen buffer and reaches the overlay in one copy, so the bare
  // desktop colour is not seen before the picture.
  if (!screenBuffer->Fill(DesktopColour())) return false;
  if (!Copy(screenBuffer, placement->left, placement->top, pictureSurface.get(), *visiblePart)) return false;
  if (!Copy(overlay, 0, 0, screenBuffer, RECT{0, 0, screenW, screenH})) return false;
  transitionState.store(kTransitionIdle, std::memory_order_relaxed);
  return true;
}
