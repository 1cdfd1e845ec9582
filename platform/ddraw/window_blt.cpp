// Blt onto a primary surface whose clipper is bound to a window: the copy lands in the window's
// pixels (see window_output.h).
#include <vector>

#include "platform/ddraw/clipper_object.h"
#include "platform/ddraw/display_adapter.h"
#include "platform/ddraw/pixel_conversion.h"
#include "platform/ddraw/rect_math.h"
#include "platform/ddraw/surface_object.h"
#include "platform/ddraw/window_target.h"
#include "platform/user/user.h"

namespace platform::ddraw {
namespace {

// The clipped part of the destination as 0x00RRGGBB pixels, each taken from the source pixel
// that the stretch of `source` onto `dest` puts there.
XrgbImage ReadStretched(const PixelArea& from, const RECT& source, const RECT& dest, const RECT& clipped) {
  // `dw` and `dh` become divisors below, so `dest` must not be empty; BltToWindow refuses empty
  // rectangles before it gets here.
  const long sw = RectWidth(source), sh = RectHeight(source), dw = RectWidth(dest), dh = RectHeight(dest);
  XrgbImage image{RectWidth(clipped), RectHeight(clipped), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(sw));
  for (int y = 0; y < image.height; ++y) {
    // Multiplying before dividing keeps the fraction until the end. With sh = 100, dh = 200,
    // dest.top = 50 and clipped.top = 60, y = 0 gives 10 * 100 / 200 = 5 and y = 1 also gives 5,
    // so each source row shows twice. `clipped` lies inside `dest`, so the offset stays within 0
    // to sh - 1.
    const long sy = source.top + (clipped.top + y - dest.top) * sh / dh;
    RowToXrgb(from.bits + sy * from.pitch, from.format, source.left, static_cast<int>(sw), row.data());
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    // The same mapping across; `row` begins at source.left, so the index is relative to it.
    for (int x = 0; x < image.width; ++x)
      out[x] = row[static_cast<std::size_t>((clipped.left + x - dest.left) * sw / dw)];
  }
  return image;
}

}  // namespace

HWND SurfaceObject::BoundWindow() {
  DisplayAdapter& adapter = RunningAdapter();
  std::lock_guard guard(adapter.mutex);
  const SurfaceChain& chain = *chain_;
  if (chain.role != SurfaceRole::Primary || !chain.clipper) return nullptr;
  HWND window = nullptr;
  // `window` starts null, so a clipper that writes no handle counts as having no window.
  chain.clipper->GetHWnd(&window);
  return window;
}

HRESULT SurfaceObject::BltToWindow(HWND window, const RECT* destRect, SurfaceObject& source, const RECT* sourceRect,
                                   DWORD flags) {
  RECT visible{};
  const bool shown = VisiblePartOfWindow(window, visible);

  DisplayAdapter& adapter = RunningAdapter();
  std::unique_lock lock(adapter.mutex);
  SurfaceChain& dest = *chain_;
  SurfaceChain& src = *source.chain_;
  // The lock goes into the wait, so the lost and busy tests come after it and see the state as it
  // stands then.
  if (HRESULT hr = adapter.WaitWhileFlipping(lock, flags & DDBLT_WAIT, &dest, &src); FAILED(hr)) return hr;
  if (adapter.IsLost(dest) || adapter.IsLost(src)) return DDERR_SURFACELOST;
  // Only the source slot is tested, because the primary's own memory is neither read nor written
  // here.
  if (src.Access(source.slot_).Busy()) return DDERR_SURFACEBUSY;
  const RECT d = destRect ? *destRect : WholeRect(dest.width, dest.height);
  const RECT s = sourceRect ? *sourceRect : WholeRect(src.width, src.height);
  // The source must lie inside its surface since its pixels are read directly; the destination may
  // reach past the window and is clipped below.
  if (IsEmptyRect(d) || IsEmptyRect(s) || !RectInside(s, src.width, src.height)) return DDERR_INVALIDRECT;
  if (!SameMemoryLayout(dest.format, src.format)) return DDERR_INVALIDPIXELFORMAT;
  const RECT clipped = IntersectRects(d, visible);
  // Tested after the arguments, so a bad call fails even while the window is hidden, and a good
  // one succeeds without drawing.
  if (!shown || IsEmptyRect(clipped)) return DD_OK;
  XrgbImage pixels = ReadStretched(src.SlotArea(source.slot_), s, d, clipped);
  // The pixels are a copy by now, so the surface may change while the window is painted.
  lock.unlock();
  PutWindowPixels(window, visible, clipped, pixels);
  return DD_OK;
}

}  // namespace platform::ddraw
