// The automatic movement of a picture larger than the screen: the path the visible window
// takes over the picture, one small step at a time, without end. Wider pictures swing left
// and right, taller ones up and down; pictures larger both ways first return to their top
// left corner and then either sweep the picture in horizontal bands (when it is more than
// twice the screen in both directions) or travel around its rim.
#pragma once

#include <functional>

#include "platform/wintypes.h"

namespace engine {

// What a movement run needs to know, read once when the run starts.
struct MoveArea {
  int showMode = 0;
  LONG pictureWidth = 0;
  LONG pictureHeight = 0;
  LONG screenWidth = 0;
  LONG screenHeight = 0;
  LONG xStep = 1;          // 2 on a YUV overlay
  LONG placementLeft = 0;  // where a narrower picture sits on the screen
  LONG placementTop = 0;   // where a lower picture sits on the screen
  LONG startX = 0;         // the visible part's left and top when the run starts
  LONG startY = 0;
};

// One step: draw `source` (picture coordinates) at (x, y) of the back buffer and show it.
struct MoveFrame {
  RECT source{};
  LONG x = 0;
  LONG y = 0;
};
// Draws one frame; answers false to end the run (asked to stop, or the drawing failed).
using MoveStep = std::function<bool(const MoveFrame&)>;

// Moves until a step answers false. Answers false at once, without a step, for a picture that
// has nothing to move (show modes other than 2, 3 and 4, or no room to move).
bool RunAutoMove(const MoveArea& area, const MoveStep& step);

}  // namespace engine
