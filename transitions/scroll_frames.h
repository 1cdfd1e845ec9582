// One frame of the automatic scroll of a picture larger than the screen: a part of the
// picture goes into the back buffer, which is then flipped, or, when the overlay has no
// flip chain, straight onto the overlay.
#pragma once

#include <vector>

#include "platform/wintypes.h"

class CSurface;
class CWallpaper;

namespace transitions {

class CScrollFrames {
 public:
  // With `fillBackground`, each buffer of the chain is filled with the desktop colour the
  // first time the scroll draws into it (the picture does not cover the whole screen).
  CScrollFrames(CWallpaper& wallpaper, bool fillBackground);

  // Draws `part` of the picture at (x, y) and shows it. False when a fill, copy or flip
  // failed.
  bool Show(const RECT& part, LONG x, LONG y);
  bool HasChain() const { return hasChain_; }

 private:
  bool FillBackgroundOnce(CSurface* target);

  CWallpaper& wallpaper_;
  bool hasChain_;
  bool fillBackground_;
  std::vector<bool> filled_;  // one flag per buffer of the chain (the overlay alone without one)
  std::size_t current_ = 0;
};

// The scroll failed: the picture surface goes, and the routine answers false.
bool AbandonScroll(CWallpaper& wallpaper);

}  // namespace transitions
