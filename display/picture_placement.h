// Where a picture of w x h goes on a surface of W x H: fitted (never grown) and centred.
#pragma once

#include "platform/wintypes.h"

struct PicturePlacement {
  LONG x = 0;
  LONG y = 0;
  LONG width = 0;
  LONG height = 0;
};

// A picture relatively wider than the surface and wider than it gets width W and height
// W * h / w (unsigned integer division) at y = (H - h') / 2 (floating point, truncated); one
// relatively taller and taller than the surface gets height H and width w * H / h at
// x = (W - w') / 2 (likewise); a fitted side of 0 becomes 1. Any other keeps its size at the
// integer halves of the free space.
PicturePlacement FitPicture(unsigned long pictureWidth, unsigned long pictureHeight, int surfaceWidth,
                            int surfaceHeight);
