// The primary surface clipped to a window (the transition demo draws through it).
#pragma once

#include "display/surface.h"

class CWindowSurface : public CSurface {
 public:
  // The primary, then a clipper bound to the window set on it; only the surface creation sets
  // the failure flag.
  CWindowSurface(IDirectDraw7* directDraw, HWND window);
  ~CWindowSurface() override;
};
