// Effects of the slides, moves, pulls and screen doors family that are not built yet: each stands in as an
// effect that draws nothing and answers false, so its transition behaves like an unknown
// one and the presentation routine completes the picture. Delete an entry here when its
// effect is written.
#include "engine/wallpaper.h"

bool CWallpaper::SlidingFromLeft() { return EffectNotBuilt(); }
bool CWallpaper::SlidingFromRight() { return EffectNotBuilt(); }
bool CWallpaper::SlidingFromTop() { return EffectNotBuilt(); }
bool CWallpaper::SlidingFromBottom() { return EffectNotBuilt(); }
bool CWallpaper::CloseScreen() { return EffectNotBuilt(); }
bool CWallpaper::OpenScreen() { return EffectNotBuilt(); }
bool CWallpaper::PullLeft() { return EffectNotBuilt(); }
bool CWallpaper::PullRight() { return EffectNotBuilt(); }
bool CWallpaper::PullUp() { return EffectNotBuilt(); }
bool CWallpaper::PullDown() { return EffectNotBuilt(); }
bool CWallpaper::MoveLeft() { return EffectNotBuilt(); }
bool CWallpaper::MoveRight() { return EffectNotBuilt(); }
bool CWallpaper::MoveUp() { return EffectNotBuilt(); }
bool CWallpaper::MoveDown() { return EffectNotBuilt(); }
