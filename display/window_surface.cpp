/*
 * Attaches the window's clipper only when the base constructor obtained a surface.
 */
#include "display/window_surface.h"

CWindowSurface::CWindowSurface(IDirectDraw7* directDraw, HWND window) : CSurface(directDraw) {
  if (surface_) AttachClipper(window);
}

CWindowSurface::~CWindowSurface() = default;
