// The 36 effects of the transition preview, one per list index, each animating the change from
// the shown buffer (S) to the next-picture buffer (N) of a runner, frame by frame, with a fixed
// sleep per frame. Each answers true when it ran to its end or stopped on request, false after
// a fault or when it could not start.
#pragma once

class CDemoTransition;

using DemoEffect = bool (*)(CDemoTransition& runner);

// The effect of list index 1 to 35 (index 0 is the runner's own SlidingFromLeft); null outside.
DemoEffect DemoEffectAt(int index);

namespace demo_effects {

// Slides, screens, pulls and moves.
bool SlidingFromRight(CDemoTransition& runner);
bool SlidingFromTop(CDemoTransition& runner);
bool SlidingFromBottom(CDemoTransition& runner);
bool CloseScreen(CDemoTransition& runner);
bool OpenScreen(CDemoTransition& runner);
bool PullLeft(CDemoTransition& runner);
bool PullRight(CDemoTransition& runner);
bool PullUp(CDemoTransition& runner);
bool PullDown(CDemoTransition& runner);
bool MoveLeft(CDemoTransition& runner);
bool MoveRight(CDemoTransition& runner);
bool MoveUp(CDemoTransition& runner);
bool MoveDown(CDemoTransition& runner);

// Fade and fog: the pixel effects.
bool FadeIn(CDemoTransition& runner);
bool LeftFog(CDemoTransition& runner);
bool RightFog(CDemoTransition& runner);

// Clock, rings, crosses and zoom.
bool ClockPointer(CDemoTransition& runner);
bool CycleZoomIn(CDemoTransition& runner);
bool CycleZoomOut(CDemoTransition& runner);
bool CrossIn(CDemoTransition& runner);
bool CrossCorners(CDemoTransition& runner);  // "Cross Out" in the preview
bool CrossStripes(CDemoTransition& runner);  // "Cross Show" in the preview
bool ZoomIn(CDemoTransition& runner);

// Lines, diagonals, squares and helix.
bool VerticalLine(CDemoTransition& runner);
bool HorizontalLine(CDemoTransition& runner);
bool DiagonalBottomRight(CDemoTransition& runner);
bool DiagonalTopRight(CDemoTransition& runner);
bool DiagonalBottomLeft(CDemoTransition& runner);
bool DiagonalTopLeft(CDemoTransition& runner);
bool Squares(CDemoTransition& runner);
bool Helix(CDemoTransition& runner);

// Shutters and intercross.
bool VerticalShutter(CDemoTransition& runner);
bool HorizontalShutter(CDemoTransition& runner);
bool VerticalIntercross(CDemoTransition& runner);
bool HorizontalIntercross(CDemoTransition& runner);

}  // namespace demo_effects
