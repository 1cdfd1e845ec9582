// An off-screen surface in the display's own pixel format (the demo's pictures).
#pragma once

#include "display/surface.h"

class CNativeSurface : public CSurface {
 public:
  // CreateSurface with the given caps and flags and no pixel format, when width and height are
  // both non-zero (otherwise no surface, and the failure flag is set).
  CNativeSurface(IDirectDraw7* directDraw, int width, int height, DWORD caps, DWORD descFlags);

  // Only a picture of exactly the surface's size: drawn through a device context of the
  // surface; the result is that of ReleaseDC.
  bool CopyPicture(CxImage& picture) override;
};
