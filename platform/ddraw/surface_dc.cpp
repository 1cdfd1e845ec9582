// Device contexts over surface memory arrive with the GDI of the imaging kit.
#include "platform/ddraw/surface_object.h"

namespace platform::ddraw {

HRESULT SurfaceObject::GetDC(HDC* dc) {
  if (dc) *dc = nullptr;
  return DDERR_CANTCREATEDC;
}

HRESULT SurfaceObject::ReleaseDC(HDC) { return DDERR_INVALIDPARAMS; }

}  // namespace platform::ddraw
