/*
 * Fills a surface with one 0x00RRGGBB colour, either by writing YUV pixel pairs into locked memory
 * or by converting the colour and blitting it, depending on the format index.
 */
#include "display/format_fill.h"

#include "display/colour_conversion.h"
#include "display/pixel_formats.h"
#include "display/surface.h"
#include "platform/kernel/kernel.h"

namespace {

bool FillYuv(CSurface& surface, DWORD colour) {
  IDirectDrawSurface7* target = surface.Interface();
  if (!target) return false;
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  if (FAILED(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
  const YuvColour yuv =
      RgbToYuv(static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8), static_cast<BYTE>(colour));
  auto* row = static_cast<BYTE*>(desc.lpSurface);
  for (DWORD y = 0; y < desc.dwHeight; ++y, row += desc.lPitch) {
    // Two pixels share four bytes, so a row 5 pixels wide gets 2 pairs.
    for (DWORD pair = 0; pair < desc.dwWidth / 2; ++pair)
      WriteYuvPair(row + pair * 4, desc.ddpfPixelFormat.dwFourCC, yuv, yuv);
    Sleep(0);
  }
  target->Unlock(nullptr);
  return true;
}

}  // namespace

bool FillInFormat(CSurface& surface, int formatIndex, DWORD colour) {
  if (IsYuvFormat(formatIndex)) return FillYuv(surface, colour);
  // The qualified call bypasses the virtual Fill, whose overrides call this function and would
  // recurse without end.
  return surface.CSurface::Fill(RgbFillValue(formatIndex, colour));
}
