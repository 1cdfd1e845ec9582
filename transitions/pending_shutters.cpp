// Effects of the shutters and intercross family that are not built yet: each stands in as an
// effect that draws nothing and answers false, so its transition behaves like an unknown
// one and the presentation routine completes the picture. Delete an entry here when its
// effect is written.
#include "engine/wallpaper.h"

bool CWallpaper::VerticalShutter() { return EffectNotBuilt(); }
bool CWallpaper::HorizontalShutter() { return EffectNotBuilt(); }
bool CWallpaper::VerticalIntercross() { return EffectNotBuilt(); }
bool CWallpaper::HorizontalIntercross() { return EffectNotBuilt(); }
