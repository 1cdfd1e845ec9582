/*
 * Finds the memory behind a slot: the shared screen for a primary, otherwise the buffer that the
 * rotation assigns to it.
 */
#include "platform/ddraw/surface_chain.h"

namespace platform::ddraw {

long PitchFor(SurfaceFormat format, int width) {
  // An odd YUV width needs a whole last pair: 5 pixels take 3 pairs, 12 bytes.
  long bytes = IsYuv(format) ? ((width + 1) / 2) * 4L : static_cast<long>(width) * BytesPerPixel(format);
  return (bytes + 3) & ~3L;
}

PixelArea SurfaceChain::SlotArea(int slot) {
  if (role == SurfaceRole::Primary) return screen->Area();
  return PixelArea{buffers[BufferIndex(slot)].data(), width, height, pitch, format};
}

bool SurfaceChain::AnyBusy() {
  for (int slot = 0; slot < SlotCount(); ++slot) {
    if (Access(slot).Busy()) return true;
  }
  return false;
}

SurfaceView SurfaceChain::DisplayedView() {
  // Goes by displayedBuffer because the rotation already turns when a flip is requested.
  return SurfaceView{buffers[displayedBuffer].data(), width, height, pitch, format};
}

}  // namespace platform::ddraw
