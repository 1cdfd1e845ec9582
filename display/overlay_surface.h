// The full-screen overlay with its flip chain of 2, 1 or 0 back buffers.
#pragma once

#include "display/surface.h"

class CPictureSurface;

class COverlaySurface : public CSurface {
 public:
  // Tries flip chains of 2, 1 and 0 back buffers, each with the twelve table formats in order,
  // and keeps the first surface the driver accepts. All 36 refused: failure flag, count 0.
  COverlaySurface(IDirectDraw7* directDraw, int width, int height, DWORD caps, DWORD descFlags);

  // Fit-and-centre as the base; answers true.
  bool DrawPicture(CxImage& picture, HDC dc) override;
  bool Fill(DWORD colour) override;
  // A new wrapper of the first back buffer (holding no surface when there is none), owned by
  // the caller.
  virtual CPictureSurface* BackBuffer();
  // Shows the overlay over the destination with the given destination colour key; answers true
  // whatever UpdateOverlay answered.
  virtual bool Show(DWORD keyLow, DWORD keyHigh, CSurface* destination);

  int FormatIndex() const { return formatIndex_; }
  int BackBufferCount() const { return backBufferCount_; }

 private:
  bool TryCreate(int backBuffers, int formatIndex, DWORD caps, DWORD descFlags);

  int formatIndex_ = 0;
  int backBufferCount_ = 0;
};
