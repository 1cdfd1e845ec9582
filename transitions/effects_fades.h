// Fade and fog: the effects that mix the old and the new picture pixel by pixel with the
// processor. They write straight into the memory of the overlay, which stays locked from the
// first frame to the last; they neither prime the flip chain nor flip.
#pragma once

#include <functional>

#include "engine/wallpaper.h"

namespace transitions::fades {

enum class PixelEffect { FadeIn, LeftFog, RightFog };

// Called after each frame with the frame's number (0 for the first); true ends the effect.
using FrameEnd = std::function<bool(int frame)>;

// How the effects end a frame: FadeIn sleeps 1 ms (0 ms on pixel-format index 8) and then stops
// when a stop was requested; the fogs stop when a stop was requested and otherwise yield.
FrameEnd StandardFrameEnd(CWallpaper& wallpaper, PixelEffect effect);

// Runs one pixel effect on the wallpaper's overlay with the given end of frame. Answers true in
// every case: when a surface cannot be locked or the pixel format is unknown, nothing is drawn.
bool RunPixelEffect(CWallpaper& wallpaper, PixelEffect effect, const FrameEnd& frameEnd);

}  // namespace transitions::fades
