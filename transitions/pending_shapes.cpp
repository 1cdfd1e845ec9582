// Effects of the clock, circles, crosses and zoom family that are not built yet: each stands in as an
// effect that draws nothing and answers false, so its transition behaves like an unknown
// one and the presentation routine completes the picture. Delete an entry here when its
// effect is written.
#include "engine/wallpaper.h"

bool CWallpaper::ClockPointer() { return EffectNotBuilt(); }
bool CWallpaper::CycleZoomIn() { return EffectNotBuilt(); }
bool CWallpaper::CycleZoomOut() { return EffectNotBuilt(); }
bool CWallpaper::CrossIn() { return EffectNotBuilt(); }
bool CWallpaper::CrossStripes() { return EffectNotBuilt(); }
bool CWallpaper::CrossCorners() { return EffectNotBuilt(); }
bool CWallpaper::ZoomIn() { return EffectNotBuilt(); }
