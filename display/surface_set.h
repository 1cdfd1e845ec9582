// The five surfaces the display device shares with the engine, the effects, the panning code
// and the recovery thread. Each pointer is owned by the device and null when absent.
#pragma once

class CDirectDraw;
class COverlaySurface;
class CPictureSurface;
class CSurface;

struct SurfaceSet {
  CDirectDraw* directDraw = nullptr;
  COverlaySurface* overlay = nullptr;       // front of a flip chain of 2, 1 or 0 back buffers
  CPictureSurface* backBuffer = nullptr;    // wraps the overlay's first back buffer (none: unusable)
  CPictureSurface* screenBuffer = nullptr;  // screen-sized, in the overlay's format
  CSurface* primary = nullptr;              // the visible desktop
};
