// The frame contract shared by the presentation routines and the effects: priming the flip
// chain, copying, flipping, the final copy and the abort test.
#include <exception>

#include "display/colour_conversion.h"
#include "display/direct_draw.h"
#include "display/display_device.h"
#include "display/format_fill.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "display/pixel_formats.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

namespace {

// These flags tell DirectDraw which fields of the surface description are filled in.
constexpr DWORD kOldPictureDescription = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
constexpr DWORD kOldPictureCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;

}  // namespace

DWORD CWallpaper::FormatIndex() const { return overlay ? static_cast<DWORD>(overlay->FormatIndex()) : 0; }

DWORD CWallpaper::BackBufferCount() const {
  return overlay ? static_cast<DWORD>(overlay->BackBufferCount()) : 0;
}

DWORD CWallpaper::DesktopColour() const { return displayDevice ? displayDevice->UserColour() : 0; }

bool CWallpaper::AbortRequested() const {
  // A relaxed load orders no other memory: the flag can be trusted for its own value, but not as a
  // sign that other data is ready.
  return transitionState.load(std::memory_order_relaxed) == kTransitionStopRequested;
}

RECT CWallpaper::ScreenRect() const {
  // Right and bottom are exclusive, so a screen of 1024 by 768 gives 0, 0, 1024, 768.
  return RECT{0, 0, static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)};
}

bool CWallpaper::Copy(CSurface* target, LONG x, LONG y, CSurface* source, const RECT& sourceRect) {
  // Absent surfaces count as a failed copy, so callers can pass their pointers untested.
  if (!target || !source) return false;
  return target->BltFast(x, y, source, sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom,
                         DDBLTFAST_WAIT);
}

// YUV formats are filled through a lock by FillInFormat, the others by a colour fill of Blt. A
// missing target or interface answers false before either is tried.
bool CWallpaper::FillChainSurface(CSurface* target, DWORD colour) {
  const int format = static_cast<int>(FormatIndex());
  IDirectDrawSurface7* surface = target ? target->Interface() : nullptr;
  if (!surface) return false;
  if (IsYuvFormat(format)) return FillInFormat(*target, format, colour);  // locks with DDLOCK_WAIT
  DDBLTFX fx{};
  // DirectDraw checks dwSize and rejects the structure when it is not set.
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = RgbFillValue(format, colour);
  try {
    // Null rectangles mean the whole surface.
    return SUCCEEDED(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx));
  } catch (...) {
    return false;
  }
}

bool CWallpaper::Flip(DWORD flags) {
  IDirectDrawSurface7* front = overlay ? overlay->Interface() : nullptr;
  if (!front) return false;
  try {
    // With no target surface named, DirectDraw takes the next back buffer of the chain.
    return SUCCEEDED(front->Flip(nullptr, flags));
  } catch (...) {
    return false;
  }
}

bool CWallpaper::Flip() { return Flip(DDFLIP_WAIT); }

// Spreads the visible picture over the whole chain. With 2 back buffers there are 3 rounds: A is
// copied to B, B to C and C to A, each followed by a flip, so all three hold the picture and A is
// in front again.
bool CWallpaper::PrimeChain() {
  const DWORD buffers = BackBufferCount();
  // Without a back buffer there is nothing to prime, which counts as success.
  if (buffers == 0) return true;
  for (DWORD i = 0; i < buffers + 1; ++i) {
    if (!CopyOverlayToBackBuffer() || !Flip()) return false;
  }
  return true;
}

bool CWallpaper::CopyOverlayToBackBuffer() { return Copy(backBuffer, 0, 0, overlay, ScreenRect()); }

// The flip depends on the copy, so a failed copy does not bring an outdated back buffer to the
// screen.
bool CWallpaper::FinalCopy() { return Copy(backBuffer, 0, 0, screenBuffer, ScreenRect()) && Flip(); }

std::unique_ptr<CPictureSurface> CWallpaper::CreateOldPictureCopy() {
  auto copy = std::make_unique<CPictureSurface>(static_cast<int>(FormatIndex()), DirectDrawInterface(),
                                                static_cast<int>(screenWidth), static_cast<int>(screenHeight),
                                                kOldPictureCaps, kOldPictureDescription);
  // The constructor reports failure through a flag, so it must be tested before the surface is
  // handed to the caller, who then owns it.
  if (copy->Failed()) return nullptr;
  return copy;
}

IDirectDraw7* CWallpaper::DirectDrawInterface() const { return directDraw ? directDraw->Interface() : nullptr; }

void CWallpaper::ReleasePictureSurface() {
  // Declared outside the locked block so that it outlives the lock. Once the pointer has been
  // moved here, pictureSurface is null and the drawing routines that test it answer false.
  std::unique_ptr<CPictureSurface> released;
  {
    CriticalSectionScope lock(wallpaperLock);
    released = std::move(pictureSurface);
  }
  // destroyed outside the lock
}
