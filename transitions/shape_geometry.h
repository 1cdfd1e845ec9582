// Geometry of the clock, ring, cross and zoom effects: sizes derived from the screen and the
// effect constants, and the rectangles each frame copies. Pure functions of the screen size.
//
// The arithmetic keeps its precision as the effects were designed: the half sizes, the angles
// and the per-frame steps are single-precision floats, literals and trigonometry are double,
// and every conversion to a pixel position truncates toward zero.
#pragma once

#include <array>
#include <optional>

#include "platform/wintypes.h"

namespace transitions::shapes {

// Single-precision pi, 3.1415927410125732.
constexpr float kPi = 3.1415927410125732f;

// Where one rectangle of the screen buffer goes: `source` copied to (x, y) of the target.
struct ScreenPart {
  RECT source;
  LONG x;
  LONG y;

  // A part without pixels is not drawn.
  bool Empty() const { return source.right <= source.left || source.bottom <= source.top; }
};

// A square block of side `side` whose top-left corner is at (x, y): none when it lies off the
// screen (x + side < 0, x > width, y + side < 0 or y > height), else the corner moved so that
// the block lies on the screen.
std::optional<POINT> ClipBlock(LONG x, LONG y, LONG side, LONG width, LONG height);

// ---- Clock hand -------------------------------------------------------------------------------

struct ClockHand {
  float radius;  // half the screen diagonal
  LONG side;     // block side, 14 with the standing constants
};
ClockHand ClockHandOf(DWORD width, DWORD height, int blockSize, int speed);

// One frame a degree, from -45 degrees while the angle is at most 315 degrees.
float ClockFirstAngle();
bool ClockAngleInRange(float angle);
float NextClockAngle(float angle);

// The hand point at distance d (from the screen centre) and angle.
POINT ClockHandPoint(float d, float angle, float halfWidth, float halfHeight);

// ---- Rings ------------------------------------------------------------------------------------

struct RingPlan {
  LONG radius;     // half the screen diagonal
  LONG side;       // block side, 9 with the standing constants
  LONG ringStep;   // radius step between rings, 6
  LONG count;      // angular count before the first ring
  LONG countStep;  // taken off the count before every ring, 3
};
RingPlan RingPlanOf(DWORD width, DWORD height, int blockSize, int speed);

float RingFirstAngle();
// The angle step of a ring with angular count `count`. A count that has fallen to 0 or below
// (only on screens a few pixels across) places one block on the ring.
float RingAngleStep(LONG count);
// The ring ends after the angle passes 315 degrees; rings drawn inwards stop just before it.
bool RingOutwardAngleInRange(float angle);
bool RingInwardAngleInRange(float angle);
POINT RingPoint(LONG radius, float angle, DWORD width, DWORD height);

// ---- Crosses ----------------------------------------------------------------------------------

// Frame i (1 to 200) of the quarters sliding in from the corners.
std::array<ScreenPart, 4> CrossInParts(DWORD width, DWORD height, int i);
// Frame i (1 to 200) of the corner rectangles growing towards the centre.
std::array<ScreenPart, 4> CrossCornerParts(DWORD width, DWORD height, int i);
// Frame k (0 to 200) of the eight stripes spreading from the centre.
std::array<ScreenPart, 8> CrossStripeParts(DWORD width, DWORD height, int k);

constexpr int kCrossFrames = 200;

// ---- Zoom -------------------------------------------------------------------------------------

// The destination of the whole new picture at half width c: centred, the screen's shape.
RECT ZoomInRect(DWORD width, DWORD height, LONG c);
constexpr LONG kZoomFirstHalfWidth = 1;
constexpr LONG kZoomHalfWidthStep = 4;

}  // namespace transitions::shapes
