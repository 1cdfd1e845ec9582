/*
 * Prepares a picture in the screen buffer, then carries that buffer to the overlay, directly or
 * through its flip chain.
 */
#include "transitions/composition.h"

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"

namespace transitions {

bool ComposeOnDesktopColour(CWallpaper& w, const RECT& part, LONG x, LONG y) {
  // The fill comes first because the copied part may leave some of the buffer uncovered.
  if (!w.screenBuffer || !w.screenBuffer->Fill(w.DesktopColour())) return false;
  return CWallpaper::Copy(w.screenBuffer, x, y, w.pictureSurface.get(), part);
}

DWORD FillChainFromScreenBuffer(CWallpaper& w) {
  const DWORD buffers = w.BackBufferCount();
  if (buffers == 0) return CWallpaper::Copy(w.overlay, 0, 0, w.screenBuffer, w.ScreenRect()) ? 1 : 0;
  DWORD shown = 0;
  // One round more than there are back buffers, so the front surface is covered too: two back
  // buffers take three flips. The first failure ends the loop and lowers the count.
  for (DWORD i = 0; i < buffers + 1; ++i) {
    if (!CWallpaper::Copy(w.backBuffer, 0, 0, w.screenBuffer, w.ScreenRect()) || !w.Flip()) break;
    ++shown;
  }
  return shown;
}

bool FillWholeChain(CWallpaper& w) {
  const DWORD buffers = w.BackBufferCount();
  return FillChainFromScreenBuffer(w) == (buffers == 0 ? 1 : buffers + 1);
}

}  // namespace transitions
