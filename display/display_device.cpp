/*
 * Builds and shows the overlay that carries the show above the desktop. Preparing reads the
 * display mode, works out the pixel value of the key colour and then rebuilds the DirectDraw
 * object and its surfaces in a set that the caller supplies. Showing needs that overlay and key
 * pixel; painting the desktop in the key colour is a separate step. Exceptions in the set-up, show
 * and hide calls are caught and end as a plain failure or as nothing done.
 */
#include "display/display_device.h"

#include <bit>
#include <cstring>
#include <memory>

#include "display/colour_conversion.h"
#include "display/direct_draw.h"
#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/user/system_params.h"

namespace {

constexpr DWORD kOverlayCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;
constexpr DWORD kOverlayDescFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
constexpr DWORD kPictureDescFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;  // 0x1007
constexpr DWORD kScreenBufferInVideoMemory = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;    // 0x4040
constexpr DWORD kScreenBufferInSystemMemory = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;  // 0x0840

template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

// An 8-bit channel in the field of a mask, keeping its high bits.
DWORD PackChannel(BYTE value, DWORD mask) {
  if (!mask) return 0;
  // The mask's bit count says how many high bits to keep, its lowest bit where they go: 0x80 with
  // mask 0xF800 is 0x80 >> 3 = 16, shifted left by 11, so 0x8000. It holds for fields of up to 8
  // bits.
  return (static_cast<DWORD>(value) >> (8 - std::popcount(mask))) << std::countr_zero(mask);
}

}  // namespace

CDisplayDevice::CDisplayDevice(SurfaceSet* surfaces, COLORREF keyColour) : keyColour_(keyColour), surfaces_(surfaces) {
  // The set may arrive with a DirectDraw object from before; it is deleted first, so the new one
  // does not leak it.
  DeleteAndClear(surfaces_->directDraw);
  try {
    surfaces_->directDraw = new CDirectDraw(nullptr);
    if (IDirectDraw7* directDraw = surfaces_->directDraw->Interface()) {
      directDraw->SetCooperativeLevel(nullptr, kCooperativeLevel);
      return;
    }
  } catch (...) {
  }
  // Reached both when an exception was thrown and when version 7 is not there; either way the set
  // is left without a DirectDraw object.
  DeleteAndClear(surfaces_->directDraw);
  noDirectDraw7_ = true;
}

// Surfaces go before the DirectDraw object they were made from, and the back buffer before its
// overlay. The members are deleted, but the set itself is not.
CDisplayDevice::~CDisplayDevice() {
  DeleteAndClear(surfaces_->backBuffer);
  DeleteAndClear(surfaces_->primary);
  DeleteAndClear(surfaces_->overlay);
  DeleteAndClear(surfaces_->screenBuffer);
  DeleteAndClear(surfaces_->directDraw);
}

bool CDisplayDevice::SupportsOverlay() {
  try {
    IDirectDraw7* directDraw = surfaces_->directDraw ? surfaces_->directDraw->Interface() : nullptr;
    if (!directDraw) return false;
    DDCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    // DirectDraw goes by dwSize to know which structure it was handed, so it must be set before
    // the call.
    caps.dwSize = sizeof(caps);  // 380 bytes
    return SUCCEEDED(directDraw->GetCaps(&caps, nullptr)) && (caps.dwCaps & DDCAPS_OVERLAY);
  } catch (...) {
    return false;
  }
}

bool CDisplayDevice::Prepare(bool keepDesktopColour) {
  try {
    // Once ApplyKeyColour has run, the system's background is the key colour. Reading it again
    // then would lose the user's own colour, which is why a caller can ask to keep the one already
    // held.
    if (!keepDesktopColour) userColour_ = ExchangeRedBlue(GetSysColor(COLOR_BACKGROUND));
    DEVMODE mode{};
    if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return false;
    screenWidth_ = static_cast<int>(mode.dmPelsWidth);
    screenHeight_ = static_cast<int>(mode.dmPelsHeight);
    bitsPerPixel_ = static_cast<int>(mode.dmBitsPerPel);
    // Must follow the reading of the mode, since it goes by the colour depth, and comes before the
    // surfaces so that an unsupported depth leaves them untouched.
    if (!DeriveKeyPixel()) return false;
    return CreateSurfaces();
  } catch (...) {
    return false;
  }
}

bool CDisplayDevice::DeriveKeyPixel() {
  switch (bitsPerPixel_) {
    case 16: keyPixel_ = SixteenBitKeyPixel(); return true;
    case 24:
    case 32:
      // COLORREF has red in its low byte, while the pixel has it in bits 16 to 23, so the channels
      // are placed one by one.
      keyPixel_ = static_cast<DWORD>(GetRValue(keyColour_)) << 16 | static_cast<DWORD>(GetGValue(keyColour_)) << 8 |
                  GetBValue(keyColour_);
      return true;
    default: return false;
  }
}

// The key colour as the 16-bit desktop paints it: in the display mode's own layout (5-6-5
// unless DirectDraw reports another).
DWORD CDisplayDevice::SixteenBitKeyPixel() {
  std::unique_ptr<CDirectDraw> probe;
  IDirectDraw7* directDraw = surfaces_->directDraw ? surfaces_->directDraw->Interface() : nullptr;
  if (!directDraw) {
    // With no DirectDraw object in the set, a temporary one is opened just to ask for the mode; it
    // is released when this method returns.
    probe = std::make_unique<CDirectDraw>(nullptr);
    directDraw = probe->Interface();
  }
  // These 5-6-5 masks stand unless a 16-bit mode is reported, for instance with 5-5-5 masks.
  DWORD red = 0xF800, green = 0x07E0, blue = 0x001F;
  DDSURFACEDESC2 mode = EmptySurfaceDesc();
  if (directDraw && SUCCEEDED(directDraw->GetDisplayMode(&mode)) && mode.ddpfPixelFormat.dwRGBBitCount == 16) {
    red = mode.ddpfPixelFormat.dwRBitMask;
    green = mode.ddpfPixelFormat.dwGBitMask;
    blue = mode.ddpfPixelFormat.dwBBitMask;
  }
  return PackChannel(GetRValue(keyColour_), red) | PackChannel(GetGValue(keyColour_), green) |
         PackChannel(GetBValue(keyColour_), blue);
}

// Each step replaces its member of the set; a failing step clears its member and ends the
// rebuild, leaving the later members as they were.
bool CDisplayDevice::CreateSurfaces() {
  // The order matters: the overlay and the primary need the DirectDraw interface, and the back
  // buffer and the screen buffer's format come from the overlay. && stops at the first failure.
  if (!CreateDirectDraw() || !CreateOverlay() || !CreatePrimary()) return false;
  TakeBackBuffer();
  return CreateScreenBuffer();
}

bool CDisplayDevice::CreateDirectDraw() {
  DeleteAndClear(surfaces_->directDraw);
  surfaces_->directDraw = new CDirectDraw(nullptr);
  IDirectDraw7* directDraw = surfaces_->directDraw->Interface();
  if (!directDraw) {
    DeleteAndClear(surfaces_->directDraw);
    return false;
  }
  directDraw->SetCooperativeLevel(nullptr, kCooperativeLevel);
  return true;
}

bool CDisplayDevice::CreateOverlay() {
  DeleteAndClear(surfaces_->overlay);
  surfaces_->overlay = new COverlaySurface(surfaces_->directDraw->Interface(), screenWidth_, screenHeight_,
                                           kOverlayCaps, kOverlayDescFlags);
  if (!surfaces_->overlay->Failed()) return true;
  // A surface object exists even when its creation failed, so it is deleted here; other methods
  // take a non-null member as usable.
  DeleteAndClear(surfaces_->overlay);
  return false;
}

bool CDisplayDevice::CreatePrimary() {
  DeleteAndClear(surfaces_->primary);
  surfaces_->primary = new CSurface(surfaces_->directDraw->Interface());
  if (!surfaces_->primary->Failed()) return true;
  DeleteAndClear(surfaces_->primary);
  return false;
}

void CDisplayDevice::TakeBackBuffer() {
  DeleteAndClear(surfaces_->backBuffer);
  // From here on the set owns what the overlay handed out, and deletes it on the next rebuild or
  // in the destructor.
  surfaces_->backBuffer = surfaces_->overlay->BackBuffer();
}

bool CDisplayDevice::CreateScreenBuffer() {
  DeleteAndClear(surfaces_->screenBuffer);
  // The screen buffer takes the overlay's pixel format, so the two hold pixels in the same layout.
  const int format = surfaces_->overlay->FormatIndex();
  IDirectDraw7* directDraw = surfaces_->directDraw->Interface();
  surfaces_->screenBuffer = new CPictureSurface(format, directDraw, screenWidth_, screenHeight_,
                                                kScreenBufferInVideoMemory, kPictureDescFlags);
  if (!surfaces_->screenBuffer->Failed()) return true;
  DeleteAndClear(surfaces_->screenBuffer);
  // Video memory may be short or refused, so the same surface is tried once more in system memory
  // before giving up.
  surfaces_->screenBuffer = new CPictureSurface(format, directDraw, screenWidth_, screenHeight_,
                                                kScreenBufferInSystemMemory, kPictureDescFlags);
  if (!surfaces_->screenBuffer->Failed()) return true;
  DeleteAndClear(surfaces_->screenBuffer);
  return false;
}

bool CDisplayDevice::ShowOverlay() {
  try {
    COverlaySurface* overlay = surfaces_->overlay;
    // Filling comes before showing, so the overlay first appears in the user's desktop colour and
    // not with whatever its memory held.
    if (!overlay || !overlay->Fill(userColour_)) return false;
    overlay->Show(keyPixel_, keyPixel_, surfaces_->primary);
    return true;
  } catch (...) {
    return false;
  }
}

bool CDisplayDevice::ApplyKeyColour() {
  // The user's colour is held as 0x00RRGGBB and is turned back into a COLORREF to compare:
  // 0x00123456 becomes 0x00563412. If the desktop colour already is the key colour, nothing needs
  // to be set.
  if (ExchangeRedBlue(userColour_) == keyColour_) return true;
  const int element = COLOR_BACKGROUND;
  const COLORREF colour = keyColour_;
  return SetSysColors(1, &element, &colour) != FALSE;
}

// Can be called at any time, also before an overlay exists. The result of the call is ignored, and
// the surface is only hidden, not released, so ShowOverlay can bring it back.
void CDisplayDevice::HideOverlay() {
  try {
    COverlaySurface* overlay = surfaces_->overlay;
    if (!overlay || !overlay->Interface()) return;
    IDirectDrawSurface7* primary = surfaces_->primary ? surfaces_->primary->Interface() : nullptr;
    overlay->Interface()->UpdateOverlay(nullptr, primary, nullptr, DDOVER_HIDE, nullptr);
  } catch (...) {
  }
}
