// The wallpaper's side of the automatic movement: what a run needs to know and one step.
#include "display/picture_surface.h"
#include "engine/auto_move.h"
#include "engine/wallpaper.h"
#include "engine/wallpaper_section_scope.h"

bool CWallpaper::DrawMoveFrame(const RECT& source, LONG x, LONG y) {
  CriticalSectionScope displayLock(DisplayLock());
  // Tested again for each frame, because a run outlasts the lock and the picture may be gone by
  // then; false ends the run.
  if (!pictureSurface) return false;
  return Copy(backBuffer, x, y, pictureSurface.get(), source) && Flip();
}

// The values are copied under one lock, so a run keeps the same geometry until it ends.
engine::MoveArea CWallpaper::MoveAreaNow() const {
  CriticalSectionScope displayLock(DisplayLock());
  engine::MoveArea area;
  area.showMode = showMode;
  // Without a picture the size is 0 by 0, which leaves no room to move, and RunAutoMove answers
  // false.
  area.pictureWidth = pictureSurface ? pictureSurface->Width() : 0;
  area.pictureHeight = pictureSurface ? pictureSurface->Height() : 0;
  area.screenWidth = static_cast<LONG>(screenWidth);
  area.screenHeight = static_cast<LONG>(screenHeight);
  area.xStep = static_cast<LONG>(xStep);
  if (placement) {
    area.placementLeft = placement->left;
    area.placementTop = placement->top;
  }
  if (visiblePart) {
    area.startX = visiblePart->left;
    area.startY = visiblePart->top;
  }
  return area;
}
