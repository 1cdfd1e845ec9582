#include "display/put_picture.h"

#include <cstdint>
#include <cstring>

#include "display/colour_conversion.h"
#include "display/picture_placement.h"
#include "display/picture_surface.h"
#include "display/pixel_formats.h"
#include "platform/gdi/gdi.h"
#include "platform/imaging/cximage.h"
#include "platform/kernel/kernel.h"

namespace {

YuvColour YuvOf(COLORREF colour) { return RgbToYuv(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

// Converts the memory context's pixels into the locked YUV surface, a pair at a time. Pixels
// outside the rectangle the picture was drawn into keep the fill colour (the memory bitmap
// itself starts black).
bool ConvertToYuv(CPictureSurface& surface, HDC memory, const RECT& drawn, COLORREF fill) {
  IDirectDrawSurface7* target = surface.Interface();
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  if (!target || FAILED(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
  auto colourAt = [&](int x, int y) {
    const bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
    return YuvOf(inside ? GetPixel(memory, x, y) : fill);
  };
  auto* row = static_cast<BYTE*>(desc.lpSurface);
  const int width = surface.Width(), height = surface.Height();
  for (int y = 0; y < height; ++y, row += desc.lPitch) {
    for (int x = 0; x + 1 < width; x += 2) {
      WriteYuvPair(row + (x / 2) * 4, desc.ddpfPixelFormat.dwFourCC, colourAt(x, y), colourAt(x + 1, y));
    }
    Sleep(0);
  }
  target->Unlock(nullptr);
  return true;
}

// How the picture goes into the surface: fitted and centred by the surface's DrawPicture, or
// scaled to a rectangle given.
struct PictureDrawing {
  const RECT* drawTo = nullptr;

  // Where the picture lands on the surface.
  RECT Drawn(CPictureSurface& surface, CxImage& picture) const {
    if (drawTo) return *drawTo;
    const PicturePlacement place =
        FitPicture(picture.GetWidth(), picture.GetHeight(), surface.Width(), surface.Height());
    return RECT{place.x, place.y, place.x + place.width, place.y + place.height};
  }
  bool Draw(CPictureSurface& surface, CxImage& picture, HDC dc) const {
    return drawTo ? picture.Stretch(dc, *drawTo) : surface.DrawPicture(picture, dc);
  }
};

bool PutYuvPicture(CPictureSurface& surface, CxImage& picture, DWORD fillColour, const PictureDrawing& drawing) {
  HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, surface.Width(), surface.Height()) : nullptr;
  HGDIOBJ previous = bitmap ? SelectObject(memory, bitmap) : nullptr;
  ::ReleaseDC(nullptr, screen);
  const RECT drawn = drawing.Drawn(surface, picture);
  bool done = previous && drawing.Draw(surface, picture, memory) &&
              ConvertToYuv(surface, memory, drawn, ExchangeRedBlue(fillColour));
  if (memory) DeleteDC(memory);
  if (bitmap) DeleteObject(bitmap);
  return done;
}

void ExchangeRedBlueInRow(BYTE* row, int width, int formatIndex) {
  switch (formatIndex) {
    case 2:
    case 3:
      for (int x = 0; x < width; ++x) std::swap(row[x * 4], row[x * 4 + 2]);
      break;
    case 5:
      for (int x = 0; x < width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
      break;
    case 8:
      for (int x = 0; x < width; ++x) {
        std::uint16_t pixel;
        std::memcpy(&pixel, row + x * 2, 2);
        pixel = static_cast<std::uint16_t>((pixel & 0x07E0) | (pixel & 0x001F) << 11 | (pixel & 0xF800) >> 11);
        std::memcpy(row + x * 2, &pixel, 2);
      }
      break;
    default: break;
  }
}

bool PutRgbPicture(CPictureSurface& surface, CxImage& picture, int formatIndex, const PictureDrawing& drawing) {
  IDirectDrawSurface7* target = surface.Interface();
  HDC dc = nullptr;
  if (!target || FAILED(target->GetDC(&dc))) return false;
  const bool drawn = drawing.Draw(surface, picture, dc);
  if (FAILED(target->ReleaseDC(dc)) || !drawn) return false;

  // A device context writes the standard layout of the depth; the BGR formats get their red
  // and blue back in place.
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  if (FAILED(target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return true;
  auto* row = static_cast<BYTE*>(desc.lpSurface);
  for (int y = 0; y < surface.Height(); ++y, row += desc.lPitch) {
    ExchangeRedBlueInRow(row, surface.Width(), formatIndex);
    Sleep(0);
  }
  target->Unlock(nullptr);
  return true;
}

// The fill goes in before the drawing, in the layout the device context draws in: for the BGR
// formats the exchange after the drawing then puts it, with the picture, into the surface's
// own order.
DWORD FillInDrawingLayout(int formatIndex, DWORD colour) {
  return HasRedAndBlueExchanged(formatIndex) ? ExchangeRedBlue(colour) : colour;
}

bool PutPictureDrawn(CPictureSurface& surface, CxImage& picture, DWORD fillColour, const PictureDrawing& drawing) {
  try {
    const int format = surface.FormatIndex();
    if (!surface.Fill(FillInDrawingLayout(format, fillColour))) return false;
    return IsYuvFormat(format) ? PutYuvPicture(surface, picture, fillColour, drawing)
                               : PutRgbPicture(surface, picture, format, drawing);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool PutPicture(CPictureSurface& surface, CxImage& picture, DWORD fillColour) {
  return PutPictureDrawn(surface, picture, fillColour, PictureDrawing{});
}

bool PutPicture(CPictureSurface& surface, CxImage& picture, DWORD fillColour, const RECT& drawTo) {
  return PutPictureDrawn(surface, picture, fillColour, PictureDrawing{&drawTo});
}
