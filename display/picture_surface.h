// An off-screen surface in a table format: a decoded picture, the screen buffer, a work surface
// of an effect, or the wrapper of the overlay's back buffer.
#pragma once

#include "display/surface.h"

class CPictureSurface : public CSurface {
 public:
  // CreateSurface with the table's pixel format (callers pass the description flags
  // DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT).
  CPictureSurface(int formatIndex, IDirectDraw7* directDraw, int width, int height, DWORD caps, DWORD descFlags);
  // Wraps an attached surface (null when there is none); the wrapper keeps its reference.
  CPictureSurface(IDirectDrawSurface7* attached, int width, int height, int formatIndex);

  // Resamples the picture to its fitted size (never grown), draws it centred; Draw's result.
  bool DrawPicture(CxImage& picture, HDC dc) override;
  // The colour converted into the surface's format.
  bool Fill(DWORD colour) override;
  ~CPictureSurface() override;

  int FormatIndex() const { return formatIndex_; }

 private:
  int formatIndex_ = 0;
};
