// Effects of the lines, blocks and diagonals family that are not built yet: each stands in as an
// effect that draws nothing and answers false, so its transition behaves like an unknown
// one and the presentation routine completes the picture. Delete an entry here when its
// effect is written.
#include "engine/wallpaper.h"

bool CWallpaper::VerticalLine() { return EffectNotBuilt(); }
bool CWallpaper::HorizontalLine() { return EffectNotBuilt(); }
bool CWallpaper::DiagonalBottomRight() { return EffectNotBuilt(); }
bool CWallpaper::DiagonalTopRight() { return EffectNotBuilt(); }
bool CWallpaper::DiagonalBottomLeft() { return EffectNotBuilt(); }
bool CWallpaper::DiagonalTopLeft() { return EffectNotBuilt(); }
bool CWallpaper::Squares() { return EffectNotBuilt(); }
bool CWallpaper::Helix() { return EffectNotBuilt(); }
