// The display device: opens DirectDraw 7, builds the overlay and the other shared surfaces for
// the current display mode, shows the overlay with the desktop colour as its destination key,
// and sets the desktop's background colour to that key colour.
#pragma once

#include "display/surface_set.h"
#include "platform/wintypes.h"

class CDisplayDevice {
 public:
  // Deletes a DirectDraw object already in the set and opens a new one; when DirectDraw 7 is
  // missing the set's object is cleared and NoDirectDraw7 answers true.
  CDisplayDevice(SurfaceSet* surfaces, COLORREF keyColour);
  // Deletes the back buffer wrapper, the primary, the overlay, the screen buffer and the
  // DirectDraw object, in this order.
  virtual ~CDisplayDevice();

  // The driver reports DDCAPS_OVERLAY.
  bool SupportsOverlay();
  // Reads the display mode and rebuilds every surface of the set. Unless keepDesktopColour,
  // the desktop's colour is first kept as the user colour. False for a depth other than 16,
  // 24 or 32 bits, or when a surface cannot be made.
  bool Prepare(bool keepDesktopColour);
  // Fills the overlay with the user colour and shows it keyed on the key pixel; the fill's result.
  bool ShowOverlay();
  // Sets the desktop's colour to the key colour unless the user colour is that colour already;
  // false only when SetSysColors fails.
  bool ApplyKeyColour();
  void HideOverlay();

  bool NoDirectDraw7() const { return noDirectDraw7_; }
  int BitsPerPixel() const { return bitsPerPixel_; }
  COLORREF KeyColour() const { return keyColour_; }
  // COLOR_BACKGROUND as it was before the device changed it, as 0x00RRGGBB.
  DWORD UserColour() const { return userColour_; }
  // The user picked another desktop colour while the show runs (same byte order as UserColour).
  void SetUserColour(DWORD colour) { userColour_ = colour; }
  // The key colour as a pixel of the display mode: 0x00RRGGBB in 24- and 32-bit modes, the
  // display's own 5-6-5 or 5-5-5 layout in 16-bit modes.
  DWORD KeyPixel() const { return keyPixel_; }
  int ScreenHeight() const { return screenHeight_; }
  int ScreenWidth() const { return screenWidth_; }
  SurfaceSet* Surfaces() const { return surfaces_; }

  CDisplayDevice(const CDisplayDevice&) = delete;
  CDisplayDevice& operator=(const CDisplayDevice&) = delete;

 private:
  bool DeriveKeyPixel();
  DWORD SixteenBitKeyPixel();
  bool CreateSurfaces();
  bool CreateDirectDraw();
  bool CreateOverlay();
  bool CreatePrimary();
  void TakeBackBuffer();
  bool CreateScreenBuffer();

  int bitsPerPixel_ = 0;
  bool noDirectDraw7_ = false;
  COLORREF keyColour_ = 0;
  DWORD userColour_ = 0;
  DWORD keyPixel_ = 0;
  int screenHeight_ = 0;
  int screenWidth_ = 0;
  SurfaceSet* surfaces_ = nullptr;
};

// The colour a display device is given: RGB(0, 36, 24).
constexpr COLORREF kKeyColour = RGB(0, 36, 24);
