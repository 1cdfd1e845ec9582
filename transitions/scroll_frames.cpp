/*
 * Shows one frame of a scroll at a time. Show picks the back buffer, or the overlay without a
 * chain, fills it if needed, copies the picture part over the fill, then flips. Any failure ends
 * the frame with false.
 */
#include "transitions/scroll_frames.h"

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"

namespace transitions {

CScrollFrames::CScrollFrames(CWallpaper& wallpaper, bool fillBackground)
    : wallpaper_(wallpaper),
      hasChain_(wallpaper.BackBufferCount() > 0),
      fillBackground_(fillBackground),
      filled_(wallpaper.BackBufferCount() + 1, false) {}

bool CScrollFrames::FillBackgroundOnce(CSurface* target) {
  if (!fillBackground_ || filled_[current_]) return true;
  filled_[current_] = true;
  return wallpaper_.FillChainSurface(target, wallpaper_.DesktopColour());
}

bool CScrollFrames::Show(const RECT& part, LONG x, LONG y) {
  CSurface* target = hasChain_ ? static_cast<CSurface*>(wallpaper_.backBuffer)
                               : static_cast<CSurface*>(wallpaper_.overlay);
  if (!target || !FillBackgroundOnce(target)) return false;
  if (!CWallpaper::Copy(target, x, y, wallpaper_.pictureSurface.get(), part)) return false;
  if (!hasChain_) return true;
  if (!wallpaper_.Flip()) return false;
  // Moves on only after a successful flip, keeping the fill flags in step with the buffers: with
  // one back buffer, 0, 1, 0.
  current_ = (current_ + 1) % filled_.size();
  return true;
}

bool AbandonScroll(CWallpaper& wallpaper) {
  wallpaper.ReleasePictureSurface();
  return false;
}

}  // namespace transitions
