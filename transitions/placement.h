// The placement arithmetic of the presentation routines: where a picture lands on the
// screen, which way an oversized picture scrolls first, and by how much per frame. Each
// formula keeps its own precision (double, single or unsigned integer) on purpose: the
// picture lands on exactly the same pixel as it always did.
#pragma once

#include "platform/wintypes.h"

namespace transitions {

// Auto placement of a fitting picture: a random place between about two thirds and five
// sixths of the free width (r is a generator value 0 to 32767). On 24-bit and narrower
// pixel formats (index 4 and above) the place is made even.
DWORD AutoFittingX(int r, DWORD screenWidth, DWORD pictureWidth, DWORD formatIndex);
// ... and at a random height, in single precision.
DWORD AutoFittingY(int r, DWORD screenHeight, DWORD pictureHeight);

// Half of the free space, rounded down.
constexpr DWORD CenteredOffset(DWORD screen, DWORD picture) { return (screen - picture) >> 1; }

// A tall picture scrolls from the top first when this is above 6 (one case in eight).
int TallerDirection(int r);
constexpr int kTallerTopFirstAbove = 6;
// The Auto column of a tall picture (before it is made even).
DWORD TallerAutoX(int r, DWORD screenWidth, DWORD pictureWidth);
constexpr DWORD MakeEven(DWORD x) { return (x & 1u) ? x - 1 : x; }

// A wide picture scrolls from the left first when this is below 4 (one case in two).
int WiderDirection(int r);
constexpr int kWiderLeftFirstBelow = 4;

// Horizontal scroll step: 1 pixel on the 32-bit formats, 2 on every other.
constexpr DWORD ScrollStepX(DWORD formatIndex) { return formatIndex <= 3 ? 1u : 2u; }

}  // namespace transitions
