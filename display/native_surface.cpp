/*
 * Creates an off-screen surface with no pixel format in its description, and copies in pictures of
 * exactly its size through a device context.
 */
#include "display/native_surface.h"

#include "platform/imaging/cximage.h"

CNativeSurface::CNativeSurface(IDirectDraw7* directDraw, int width, int height, DWORD caps, DWORD descFlags)
    : CSurface(nullptr, directDraw, width, height) {
  if (width == 0 || height == 0) {
    failed_ = true;
    return;
  }
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  desc.dwFlags = descFlags;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = caps;
  Create(desc);
}

bool CNativeSurface::CopyPicture(CxImage& picture) {
  if (!surface_ || picture.GetWidth() != static_cast<DWORD>(Width()) ||
      picture.GetHeight() != static_cast<DWORD>(Height())) {
    return false;
  }
  HDC dc = nullptr;
  if (FAILED(surface_->GetDC(&dc))) return false;
  // The inherited DrawPicture answers false even after drawing, so its result cannot be used here.
  DrawPicture(picture, dc);
  return SUCCEEDED(surface_->ReleaseDC(dc));
}
