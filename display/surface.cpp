/*
 * Wraps one DirectDraw surface and gives the derived classes their shared creation, drawing,
 * blitting, filling and clipping. Constructors either adopt a surface or pass a description to
 * Create, which leaves a null surface and a set failure flag when nothing could be made. Most
 * operations therefore test the surface pointer first. The surface reference is owned and released
 * by the destructor, while the DirectDraw pointer is only borrowed.
 */
#include "display/surface.h"

#include <cstring>

#include "display/picture_placement.h"
#include "platform/imaging/cximage.h"

DDSURFACEDESC2 EmptySurfaceDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof(desc));
  // DirectDraw checks dwSize to recognise the structure version and refuses a description without
  // it.
  desc.dwSize = sizeof(desc);
  return desc;
}

CSurface::CSurface(IDirectDraw7* directDraw) : directDraw_(directDraw) {
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  // Width and height stay 0 for the primary surface, so Width() and Height() cannot be used for
  // its size.
  Create(desc);
}

CSurface::CSurface(IDirectDrawSurface7* surface, IDirectDraw7* directDraw, int width, int height)
    : surface_(surface), directDraw_(directDraw), height_(height), width_(width) {}

CSurface::~CSurface() {
  if (surface_) surface_->Release();
}

void CSurface::Create(DDSURFACEDESC2& desc) {
  try {
    if (directDraw_ && SUCCEEDED(directDraw_->CreateSurface(&desc, &surface_, nullptr)) && surface_) return;
  } catch (...) {
  }
  // Clearing the pointer after a failure keeps the destructor from releasing a surface that was
  // never made.
  surface_ = nullptr;
  failed_ = true;
}

bool CSurface::DrawPicture(CxImage& picture, HDC dc) {
  DrawFitted(picture, dc);
  return false;
}

void CSurface::DrawFitted(CxImage& picture, HDC dc) {
  const DWORD w = picture.GetWidth(), h = picture.GetHeight();
  if (w == static_cast<DWORD>(Width()) && h == static_cast<DWORD>(Height())) {
    picture.Draw(dc, 0, 0);
    return;
  }
  // Stretch scales while drawing and leaves the picture's own size alone. For example, 2048 x 768
  // on a 1024 x 768 surface gets height 1024 * 768 / 2048 = 384 and goes into the rectangle (0,
  // 192, 1024, 576).
  const PicturePlacement target = FitPicture(w, h, Width(), Height());
  const RECT rect{target.x, target.y, target.x + target.width, target.y + target.height};
  picture.Stretch(dc, rect, SRCCOPY);
}

void CSurface::Blt(LONG left, LONG top, LONG right, LONG bottom, CSurface* source, LONG sourceLeft, LONG sourceTop,
                   LONG sourceRight, LONG sourceBottom, DWORD flags, DDBLTFX* fx) {
  if (!surface_) return;
  RECT dest{left, top, right, bottom};
  RECT from{sourceLeft, sourceTop, sourceRight, sourceBottom};
  // Without a source the source rectangle must be null as well, as in a colour fill.
  surface_->Blt(&dest, source ? source->Interface() : nullptr, source ? &from : nullptr, flags, fx);
}

int CSurface::Height() { return height_; }

int CSurface::Width() { return width_; }

bool CSurface::Restore() { return surface_ && SUCCEEDED(surface_->Restore()); }

bool CSurface::BltFast(LONG x, LONG y, CSurface* source, LONG sourceLeft, LONG sourceTop, LONG sourceRight,
                       LONG sourceBottom, DWORD flags) {
  try {
    if (!surface_ || !source) return false;
    RECT from{sourceLeft, sourceTop, sourceRight, sourceBottom};
    // DirectDraw takes unsigned coordinates here, so x and y must not be negative: -1 would become
    // 0xFFFFFFFF.
    return SUCCEEDED(
        surface_->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->Interface(), &from, flags));
  } catch (...) {
    return false;
  }
}

bool CSurface::CopyPicture(CxImage&) { return false; }

bool CSurface::AttachClipper(HWND window) {
  if (!directDraw_ || !surface_) return false;
  IDirectDrawClipper* clipper = nullptr;
  if (FAILED(directDraw_->CreateClipper(0, &clipper, nullptr)) || !clipper) return false;
  const bool bound = SUCCEEDED(clipper->SetHWnd(0, window));
  const bool set = SUCCEEDED(surface_->SetClipper(clipper));
  // SetClipper adds the surface's own reference, so dropping this one leaves the clipper alive for
  // as long as the surface uses it. After a failed SetClipper it frees the clipper.
  clipper->Release();
  return bound && set;
}

bool CSurface::Fill(DWORD colour) {
  if (!surface_) return false;
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  fx.dwFillColor = colour;
  // A null destination rectangle covers the whole surface. The value is written as it is, so it
  // must already be in the surface's pixel format.
  return SUCCEEDED(surface_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx));
}

IDirectDrawSurface7* CSurface::Interface() { return surface_; }
