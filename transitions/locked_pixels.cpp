/*
 * Ties a DirectDraw lock to an object's lifetime: the constructor locks and records the memory
 * layout, the destructor unlocks.
 */
#include "transitions/locked_pixels.h"

#include "display/surface.h"

namespace transitions::blend {

LockedPixels::LockedPixels(CSurface* surface) {
  IDirectDrawSurface7* face = surface ? surface->Interface() : nullptr;
  if (!face) return;
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  if (FAILED(face->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
  // Set before the pointer test, so a lock that succeeds without memory is still released, though
  // Held() is false.
  surface_ = face;
  if (!desc.lpSurface) return;
  bits_ = static_cast<std::uint8_t*>(desc.lpSurface);
  pitch_ = desc.lPitch;
  width_ = static_cast<LONG>(desc.dwWidth);
  height_ = static_cast<LONG>(desc.dwHeight);
}

LockedPixels::~LockedPixels() {
  if (surface_) surface_->Unlock(nullptr);
}

}  // namespace transitions::blend
