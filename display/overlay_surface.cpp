/*
 * Finds an overlay the driver accepts by trying flip chains and formats in turn, then fills it,
 * wraps its back buffer and shows it through a destination colour key. The constructor records the
 * accepted format index and chain length. Fill converts colours by that index, and BackBuffer
 * passes it on so that the wrapper fills in the same format.
 */
#include "display/overlay_surface.h"

#include <cstring>

#include "display/format_fill.h"
#include "display/picture_surface.h"
#include "display/pixel_formats.h"

COverlaySurface::COverlaySurface(IDirectDraw7* directDraw, int width, int height, DWORD caps, DWORD descFlags)
    : CSurface(nullptr, directDraw, width, height) {
  // The chain length is the outer loop, so a longer chain outranks an earlier format: 2 back
  // buffers in format 11 are taken before 1 back buffer in format 0.
  for (int backBuffers = 2; backBuffers >= 0; --backBuffers) {
    for (int format = 0; format < kPixelFormatCount; ++format) {
      if (TryCreate(backBuffers, format, caps, descFlags)) return;
    }
  }
  failed_ = true;
  backBufferCount_ = 0;
}

bool COverlaySurface::TryCreate(int backBuffers, int formatIndex, DWORD caps, DWORD descFlags) {
  if (!directDraw_) return false;
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  desc.dwFlags = descFlags;
  desc.ddsCaps.dwCaps = caps;
  // DirectDraw accepts a back buffer count only together with the flip and complex caps; a single
  // overlay must carry none of the three.
  if (backBuffers > 0) {
    desc.dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps |= DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = static_cast<DWORD>(backBuffers);
  }
  desc.dwWidth = static_cast<DWORD>(width_);
  desc.dwHeight = static_cast<DWORD>(height_);
  desc.ddpfPixelFormat = kPixelFormats[formatIndex];
  IDirectDrawSurface7* created = nullptr;
  try {
    if (FAILED(directDraw_->CreateSurface(&desc, &created, nullptr)) || !created) return false;
  } catch (...) {
    return false;
  }
  surface_ = created;
  formatIndex_ = formatIndex;
  backBufferCount_ = backBuffers;
  return true;
}

bool COverlaySurface::DrawPicture(CxImage& picture, HDC dc) {
  DrawFitted(picture, dc);
  return true;
}

bool COverlaySurface::Fill(DWORD colour) { return FillInFormat(*this, formatIndex_, colour); }

CPictureSurface* COverlaySurface::BackBuffer() {
  IDirectDrawSurface7* attached = nullptr;
  if (surface_) {
    // GetAttachedSurface adds a reference, which the wrapper releases in its destructor. A null
    // surface is wrapped too, so callers have to test Interface() and not the returned pointer.
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    if (FAILED(surface_->GetAttachedSurface(&caps, &attached))) attached = nullptr;
  }
  return new CPictureSurface(attached, width_, height_, formatIndex_);
}

bool COverlaySurface::Show(DWORD keyLow, DWORD keyHigh, CSurface* destination) {
  if (!surface_) return true;
  RECT source{0, 0, width_, height_};
  RECT dest{0, 0, width_, height_};
  DDOVERLAYFX fx;
  std::memset(&fx, 0, sizeof(fx));
  fx.dwSize = sizeof(fx);
  // The override flag makes UpdateOverlay take the key from this structure instead of from the
  // destination surface. The overlay shows only where destination pixels match the key.
  fx.dckDestColorkey = DDCOLORKEY{keyLow, keyHigh};
  surface_->UpdateOverlay(&source, destination ? destination->Interface() : nullptr, &dest,
                          DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE | DDOVER_DDFX, &fx);
  return true;
}
