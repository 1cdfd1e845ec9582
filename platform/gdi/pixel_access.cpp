// GetPixel and SetPixel: one colour at a time, in the context's layout.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_codec.h"

namespace {

// PixelAddress does no range check, so both callers test the position here before forming an
// address.
bool Inside(const platform::gdi::PixelMemory& memory, int x, int y) {
  return x >= 0 && y >= 0 && x < memory.width && y < memory.height;
}

COLORREF ToColorref(platform::gdi::Rgb c) { return RGB(c.r, c.g, c.b); }

}  // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
  platform::gdi::detail::DrawTarget target;
  // The order matters: the target's memory is filled in only once AcquireDrawTarget succeeds, and
  // Inside reads it.
  if (!platform::gdi::detail::AcquireDrawTarget(dc, target) || !Inside(target.memory, x, y)) return CLR_INVALID;
  const auto& memory = target.memory;
  return ToColorref(platform::gdi::LoadColour(memory.layout, platform::gdi::PixelAddress(memory, x, y)));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  platform::gdi::detail::DrawTarget target;
  if (!platform::gdi::detail::AcquireDrawTarget(dc, target) || !Inside(target.memory, x, y)) return CLR_INVALID;
  const auto& memory = target.memory;
  std::uint8_t* pixel = platform::gdi::PixelAddress(memory, x, y);
  platform::gdi::StoreColour(memory.layout, pixel,
                             platform::gdi::Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)});
  // Reading back shows the loss of precision: in a 5-6-5 layout red 100 is stored as 12 and
  // answered as 99. In the layouts with 8 bits a channel the colour returns unchanged.
  return ToColorref(platform::gdi::LoadColour(memory.layout, pixel));
}
