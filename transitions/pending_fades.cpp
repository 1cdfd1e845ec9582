// Effects of the fade and fog family that are not built yet: each stands in as an
// effect that draws nothing and answers false, so its transition behaves like an unknown
// one and the presentation routine completes the picture. Delete an entry here when its
// effect is written.
#include "engine/wallpaper.h"

bool CWallpaper::FadeIn() { return EffectNotBuilt(); }
bool CWallpaper::LeftFog() { return EffectNotBuilt(); }
bool CWallpaper::RightFog() { return EffectNotBuilt(); }
