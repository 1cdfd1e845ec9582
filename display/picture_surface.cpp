/*
 * Holds a surface in one of the table's formats, either created here or wrapped around an attached
 * one, and draws pictures fitted and centred on it.
 */
#include "display/picture_surface.h"

#include "display/format_fill.h"
#include "display/picture_placement.h"
#include "display/pixel_formats.h"
#include "platform/imaging/cximage.h"

CPictureSurface::CPictureSurface(int formatIndex, IDirectDraw7* directDraw, int width, int height, DWORD caps,
                                 DWORD descFlags)
    : CSurface(nullptr, directDraw, width, height), formatIndex_(formatIndex) {
  // The index is checked before it reaches the table; a bad one leaves the object without a
  // surface.
  if (formatIndex < 0 || formatIndex >= kPixelFormatCount) {
    failed_ = true;
    return;
  }
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  desc.dwFlags = descFlags;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = kPixelFormats[formatIndex];
  desc.ddsCaps.dwCaps = caps;
  Create(desc);
}

// No DirectDraw object is kept, so AttachClipper answers false on a wrapper. The failure flag
// stays clear even when the attached surface is null.
CPictureSurface::CPictureSurface(IDirectDrawSurface7* attached, int width, int height, int formatIndex)
    : CSurface(attached, nullptr, width, height), formatIndex_(formatIndex) {}

CPictureSurface::~CPictureSurface() = default;

bool CPictureSurface::DrawPicture(CxImage& picture, HDC dc) {
  const DWORD w = picture.GetWidth(), h = picture.GetHeight();
  if (w == static_cast<DWORD>(Width()) && h == static_cast<DWORD>(Height())) return picture.Draw(dc, 0, 0);
  const PicturePlacement target = FitPicture(w, h, Width(), Height());
  if (static_cast<DWORD>(target.width) != w || static_cast<DWORD>(target.height) != h) {
    // Resample works on the caller's picture in place, so it has the fitted size afterwards. For
    // example, 1600 x 900 on a 1024 x 768 surface becomes 1024 x 576 and is drawn at (0, 96).
    if (!picture.Resample(target.width, target.height, 0)) return false;
  }
  return picture.Draw(dc, target.x, target.y);
}

bool CPictureSurface::Fill(DWORD colour) { return FillInFormat(*this, formatIndex_, colour); }
