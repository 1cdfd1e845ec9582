// Device contexts over surface memory: a context writes colours in the standard layout of the
// surface's depth (32-bit 0x00RRGGBB, 24-bit B, G, R, 16-bit 5-5-5 or 5-6-5 by the green mask).
#include "platform/ddraw/display_adapter.h"
#include "platform/ddraw/surface_object.h"
#include "platform/gdi/gdi.h"

namespace platform::ddraw {
namespace {

// Depth and green mask alone choose the layout. YUV formats also count 16 bits, so they are
// refused explicitly; 8-bit palette and unknown formats fall to the default, and GetDC then
// reports DDERR_CANTCREATEDC.
bool LayoutFor(SurfaceFormat format, gdi::PixelLayout& layout) {
  switch (BitsPerPixel(format)) {
    case 32: layout = gdi::PixelLayout::Xrgb8888; return true;
    case 24: layout = gdi::PixelLayout::Rgb888; return true;
    case 16:
      if (IsYuv(format)) return false;
      layout = DescribeFormat(format).dwGBitMask == 0x07E0 ? gdi::PixelLayout::Rgb565 : gdi::PixelLayout::Rgb555;
      return true;
    default: return false;
  }
}

}  // namespace

HRESULT SurfaceObject::GetDC(HDC* dc) {
  if (!dc) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& chain = *chain_;
  // GetDC has no flags argument, so it always asks to wait. Loss and access are examined only
  // afterwards, to judge the state the wait left behind.
  if (HRESULT hr = adapter.WaitWhileFlipping(lock, true, &chain, nullptr); FAILED(hr)) return hr;
  if (adapter.IsLost(chain)) return DDERR_SURFACELOST;
  AccessState& access = chain.Access(slot_);
  if (access.dc) return DDERR_DCALREADYCREATED;
  if (access.locked) return DDERR_SURFACEBUSY;
  gdi::PixelLayout layout;
  if (!LayoutFor(chain.format, layout)) return DDERR_CANTCREATEDC;
  PixelArea area = chain.SlotArea(slot_);
  HDC context = gdi::CreateMemoryDC(gdi::PixelMemory{area.bits, area.width, area.height, area.pitch, layout});
  if (!context) return DDERR_CANTCREATEDC;
  // From here Busy() holds, so locks, blits and flips that involve this buffer fail with
  // DDERR_SURFACEBUSY until ReleaseDC.
  access.dc = context;
  adapter.HandedOut(chain, slot_);
  *dc = context;
  return DD_OK;
}

HRESULT SurfaceObject::ReleaseDC(HDC dc) {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  SurfaceChain& chain = *chain_;
  AccessState& access = chain.Access(slot_);
  // The null test matters: with no context handed out access.dc is null too, and a null argument
  // would match it.
  if (!dc || access.dc != dc) return DDERR_INVALIDPARAMS;
  DeleteDC(dc);
  access.dc = nullptr;
  // What was drawn through the context is not tracked, so the whole surface counts as written.
  if (!adapter.IsLost(chain)) adapter.NoteWrite(chain, slot_, RECT{0, 0, chain.width, chain.height});
  return DD_OK;
}

}  // namespace platform::ddraw
