// The surface classes share one virtual interface; CSurface itself is the primary surface.
//
// Slot order: DrawPicture, Blt, Height, Width, Restore, BltFast, CopyPicture, AttachClipper,
// Fill, Interface, the destructor; then COverlaySurface's BackBuffer and Show.
#pragma once

#include "platform/ddraw/ddraw.h"

class CxImage;

class CSurface {
 public:
  // The primary surface of the DirectDraw object (width and height are not recorded).
  explicit CSurface(IDirectDraw7* directDraw);

  // Fits the picture into the surface (Stretch) and centres it; answers false.
  virtual bool DrawPicture(CxImage& picture, HDC dc);
  // IDirectDrawSurface7::Blt; the result is not reported.
  virtual void Blt(LONG left, LONG top, LONG right, LONG bottom, CSurface* source, LONG sourceLeft, LONG sourceTop,
                   LONG sourceRight, LONG sourceBottom, DWORD flags, DDBLTFX* fx);
  virtual int Height();
  virtual int Width();
  virtual bool Restore();
  // IDirectDrawSurface7::BltFast at (x, y); true on success.
  virtual bool BltFast(LONG x, LONG y, CSurface* source, LONG sourceLeft, LONG sourceTop, LONG sourceRight,
                       LONG sourceBottom, DWORD flags);
  virtual bool CopyPicture(CxImage& picture);
  // A clipper on the surface's DirectDraw object, bound to the window and set on the surface.
  virtual bool AttachClipper(HWND window);
  // A colour fill of the whole surface with the value unchanged (no wait flag).
  virtual bool Fill(DWORD colour);
  virtual IDirectDrawSurface7* Interface();
  virtual ~CSurface();

  bool Failed() const { return failed_; }

  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

 protected:
  CSurface(IDirectDrawSurface7* surface, IDirectDraw7* directDraw, int width, int height);
  // CreateSurface with the description; sets the failure flag when that fails.
  void Create(DDSURFACEDESC2& desc);
  // The fit-and-centre drawing shared by CSurface and COverlaySurface.
  void DrawFitted(CxImage& picture, HDC dc);

  IDirectDrawSurface7* surface_ = nullptr;
  IDirectDraw7* directDraw_ = nullptr;
  int height_ = 0;
  int width_ = 0;
  bool failed_ = false;
};

// A description with only dwSize set.
DDSURFACEDESC2 EmptySurfaceDesc();
