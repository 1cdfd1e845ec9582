/*
 * Turns the screen size, block settings and a frame number or angle into the pixel rectangles and
 * points that the effects copy. For the clock and the rings, a plan gives the radius and block
 * side, the angle functions give the start and bounds of the sweep, and a point function turns
 * distance and angle into a pixel. ClipBlock then fits a block at such a point to the screen. The
 * cross and zoom functions work out each frame afresh from its number or half width, so no
 * rounding carries over between frames.
 */
#include "transitions/shape_geometry.h"

#include <cmath>
#include <limits>

namespace transitions::shapes {
namespace {

constexpr double kCrossStep = 0.005;           // 1/200 of the half size a frame
constexpr double kSpeedScale = 0.0078125;      // 1/128
// Just under 2/3, which matters after truncation: a side of 9 gives 6.99999 and so a ring step of
// 6, where an exact 2/3 would give 7.
constexpr double kRingStepFactor = 0.6666659712791443;
constexpr double kCountStepFactor = 0.44440001249313354;
constexpr double kClockBlockExtra = 6.0;
constexpr LONG kClockBlockMargin = 2;
constexpr double kRingBlockExtra = 3.0;

// The screen's half sizes, as floats and as integers.
struct Halves {
  float w;
  float h;
  LONG wI;
  LONG hI;

  // The shift drops the odd pixel, so a height of 601 has a half of 300 in both forms.
  static Halves Of(DWORD width, DWORD height) {
    return Halves{static_cast<float>(width >> 1), static_cast<float>(height >> 1), static_cast<LONG>(width >> 1),
                  static_cast<LONG>(height >> 1)};
  }
};

LONG Trunc(double value) { return static_cast<LONG>(value); }

// The block side the effect constants give, before the clock's margin.
double ScaledBlock(int blockSize, int speed, double extra) {
  // Speed 128 leaves the block size as it is and other speeds scale it in proportion: size 6 at
  // speed 128 gives 6 plus the extra, at speed 256 it gives 12 plus the extra.
  return blockSize + blockSize * (speed - 128) * kSpeedScale + extra;
}

ScreenPart PartAtItsCorner(LONG left, LONG top, LONG right, LONG bottom) {
  return ScreenPart{RECT{left, top, right, bottom}, left, top};
}

LONG AtLeast(LONG value, LONG low) { return value < low ? low : value; }
LONG AtMost(LONG value, LONG high) { return value > high ? high : value; }

// Both bounds widen the same single-precision pi that the angle steps use, so the sweep and its
// end share one rounding.
double StartAngle() { return static_cast<double>(kPi) * -0.25; }
double EndAngle() { return static_cast<double>(kPi) * 1.75; }

}  // namespace

std::optional<POINT> ClipBlock(LONG x, LONG y, LONG side, LONG width, LONG height) {
  // A block that only touches an edge is still accepted and pulled in: with side 14 and width 800,
  // x = 800 becomes 786 and x = -14 becomes 0. The side must not exceed the width or height,
  // because the far-edge clamp runs last and would then make the corner negative.
  if (x + side < 0 || x > width || y + side < 0 || y > height) return std::nullopt;
  if (x < 0) x = 0;
  if (x > width - side) x = width - side;
  if (y < 0) y = 0;
  if (y > height - side) y = height - side;
  return POINT{x, y};
}

// ---- Clock hand -------------------------------------------------------------------------------

ClockHand ClockHandOf(DWORD width, DWORD height, int blockSize, int speed) {
  // An 800 x 600 screen gives 1000000, whose root 1000 is halved to a radius of 500, enough for
  // the hand to reach the corners.
  const DWORD squares = width * width + height * height;
  const float radius = static_cast<float>(std::sqrt(static_cast<double>(squares)) * 0.5);
  const LONG side = Trunc(ScaledBlock(blockSize, speed, kClockBlockExtra)) + kClockBlockMargin;
  return ClockHand{radius, side};
}

float ClockFirstAngle() { return static_cast<float>(StartAngle()); }

bool ClockAngleInRange(float angle) { return static_cast<double>(angle) <= EndAngle(); }

float NextClockAngle(float angle) {
  // The sum is narrowed to float at every step, so rounding builds up over the sweep and changing
  // the precision can change the last frame.
  return static_cast<float>(static_cast<double>(angle) + static_cast<double>(kPi) * (1.0 / 180));
}

POINT ClockHandPoint(float d, float angle, float halfWidth, float halfHeight) {
  const double a = static_cast<double>(angle);
  return POINT{Trunc(d * std::cos(a) + halfWidth), Trunc(d * std::sin(a) + halfHeight)};
}

// ---- Rings ------------------------------------------------------------------------------------

RingPlan RingPlanOf(DWORD width, DWORD height, int blockSize, int speed) {
  const DWORD squares = width * width + height * height;
  // Worked through for 800 x 600 with side 9: the radius is 500, the ring step 6, the count 277 x
  // 1.6 = 443 and the count step 3.
  const LONG radius = Trunc(static_cast<double>(std::sqrt(static_cast<long double>(squares)) * 0.5L));
  const LONG side = Trunc(ScaledBlock(blockSize, speed, kRingBlockExtra));
  const LONG ringStep = Trunc(side * kRingStepFactor + 1.0);
  // The inner truncation comes before the factor 1.6, and a side of 0 or less gives count 0
  // instead of a division by zero.
  const LONG count = side > 0 ? Trunc(Trunc(radius * 5.0 / side) * 1.6) : 0;
  const LONG countStep = Trunc(ringStep * kCountStepFactor + 1.0);
  return RingPlan{radius, side, ringStep, count, countStep};
}

float RingFirstAngle() { return static_cast<float>(StartAngle()); }

float RingAngleStep(LONG count) {
  // Adding infinity to the first angle fails either range test, which ends the ring after one
  // block.
  if (count <= 0) return std::numeric_limits<float>::infinity();
  // The count covers half a turn, so a full ring takes about twice as many steps: 886 for a count
  // of 443.
  return kPi / static_cast<float>(count);
}

bool RingOutwardAngleInRange(float angle) { return static_cast<double>(angle) <= EndAngle(); }
bool RingInwardAngleInRange(float angle) { return static_cast<double>(angle) < EndAngle(); }

POINT RingPoint(LONG radius, float angle, DWORD width, DWORD height) {
  const double a = static_cast<double>(angle);
  return POINT{Trunc(radius * std::cos(a) + (width >> 1)), Trunc(radius * std::sin(a) + (height >> 1))};
}

// ---- Crosses ----------------------------------------------------------------------------------

std::array<ScreenPart, 4> CrossInParts(DWORD width, DWORD height, int i) {
  // Each piece is the part of its quarter nearest the screen centre, placed in the screen corner,
  // so the quarter appears to slide in. On 800 x 600, frame 50 has ix = 100 and iy = 75: the
  // source (300, 225) to (400, 300) goes to (0, 0).
  const Halves half = Halves::Of(width, height);
  const float kx = static_cast<float>(half.w * kCrossStep);
  const float ky = static_cast<float>(half.h * kCrossStep);
  const float ax = static_cast<float>(i) * kx;
  const float ay = static_cast<float>(i) * ky;
  LONG ix = static_cast<LONG>(ax);
  // The four clamps stop each piece at its half of the screen, so a larger i changes nothing more.
  if (ix > half.w) ix = half.wI;
  LONG iy = static_cast<LONG>(ay);
  if (iy > half.h) iy = half.hI;
  LONG yb = static_cast<LONG>(static_cast<float>(height) - ay);
  if (yb < half.h) yb = half.hI;
  LONG xr = static_cast<LONG>(static_cast<float>(width) - ax);
  if (xr < half.w) xr = half.wI;

  const LONG innerLeft = static_cast<LONG>(half.w - ix);
  const LONG innerTop = static_cast<LONG>(half.h - iy);
  const LONG innerRight = static_cast<LONG>(static_cast<float>(width) + half.w - xr);
  const LONG innerBottom = static_cast<LONG>(static_cast<float>(height) + half.h - yb);
  return {
      ScreenPart{RECT{innerLeft, innerTop, half.wI, half.hI}, 0, 0},
      ScreenPart{RECT{innerLeft, half.hI, half.wI, innerBottom}, 0, yb},
      ScreenPart{RECT{half.wI, innerTop, innerRight, half.hI}, xr, 0},
      ScreenPart{RECT{half.wI, half.hI, innerRight, innerBottom}, xr, yb},
  };
}

// The left rectangles start at column 0, so the first frames of screens narrower than 800
// pixels already draw and the left column belongs to the picture like every other.
std::array<ScreenPart, 4> CrossCornerParts(DWORD width, DWORD height, int i) {
  const Halves half = Halves::Of(width, height);
  // Multiplies before scaling, in double, unlike the rounded float step of CrossInParts. Frame 50
  // on 800 x 600 gives 100 and 75, so the top left part is (0, 0) to (100, 75), and source and
  // target coincide.
  const double grownX = static_cast<double>(static_cast<float>(i) * half.w) * kCrossStep;
  const double grownY = static_cast<double>(static_cast<float>(i) * half.h) * kCrossStep;
  LONG ix = Trunc(grownX);
  if (ix > half.w) ix = half.wI;
  LONG iy = Trunc(grownY);
  if (iy > half.h) iy = half.hI;
  LONG yb = Trunc(static_cast<double>(height) - grownY);
  if (yb < half.h) yb = half.hI;
  LONG xr = Trunc(static_cast<double>(width) - grownX);
  if (xr < half.w) xr = half.wI;

  const LONG w = static_cast<LONG>(width);
  const LONG h = static_cast<LONG>(height);
  return {
      PartAtItsCorner(0, 0, ix, iy),
      PartAtItsCorner(0, yb, ix, h),
      PartAtItsCorner(xr, 0, w, iy),
      PartAtItsCorner(xr, yb, w, h),
  };
}

std::array<ScreenPart, 8> CrossStripeParts(DWORD width, DWORD height, int k) {
  const Halves half = Halves::Of(width, height);
  const LONG w = static_cast<LONG>(width);
  const LONG h = static_cast<LONG>(height);
  const float sy = static_cast<float>(half.h * kCrossStep);
  const float sx = static_cast<float>(half.w * kCrossStep);
  // Stripes are two steps thick while moving one step a frame, so neighbouring frames overlap and
  // truncation leaves no gaps. On 800 x 600 the bands are 3 rows and 4 columns.
  const float bandY = 2 * sy;
  const float bandX = 2 * sx;
  // One step behind bv, so the stripe ends measured from it reach slightly nearer the centre. At k
  // = 0 it is negative and they pass the centre.
  const float a = static_cast<float>(k - 1) * sy;
  const float bv = static_cast<float>(k) * sy;
  const float c = static_cast<float>(static_cast<double>(static_cast<float>(k) * half.w) * kCrossStep);

  // Horizontal stripes: left of the centre above and below it, right of it below and above.
  const LONG xr = AtLeast(static_cast<LONG>(half.w - a), 1);
  // The limits here and below keep stripes on the screen and at least one pixel long at the edges.
  // Frame 50 on 800 x 600 puts the upper left stripe at rows 225 to 228, columns 0 to 326.
  const LONG yt = AtLeast(static_cast<LONG>(half.h - bv), 0);
  const LONG yb1 = AtMost(static_cast<LONG>(static_cast<float>(yt) + bandY), h);
  const LONG yt2 = AtMost(static_cast<LONG>(bv + half.h), h - 1);
  const LONG yb2 = AtMost(static_cast<LONG>(static_cast<float>(yt2) + bandY), h);
  const LONG xl = AtMost(static_cast<LONG>(bv + half.w), w - 1);
  const LONG yt3 = AtLeast(Trunc(static_cast<double>(half.h - bv) + 2.0), 0);
  const LONG yb3 = static_cast<LONG>(static_cast<float>(yt3) + bandY);

  // Vertical stripes: left and right of the centre, above and below it.
  const LONG xt = AtLeast(static_cast<LONG>(half.w - c), 0);
  const LONG xtRight = static_cast<LONG>(static_cast<float>(xt) + bandX);
  const LONG yb4 = AtLeast(static_cast<LONG>(half.h - a), 1);
  const LONG xl5 = AtMost(static_cast<LONG>(c + half.w), w - 1);
  const LONG xr5 = AtMost(static_cast<LONG>(static_cast<float>(xl5) + bandX), w);
  const LONG yt6 = AtMost(static_cast<LONG>(bv + half.h), h - 1);

  return {
      PartAtItsCorner(0, yt, xr, yb1),      PartAtItsCorner(0, yt2, xr, yb2),
      PartAtItsCorner(xl, yt2, w, yb2),     PartAtItsCorner(xl, yt3, w, yb3),
      PartAtItsCorner(xt, 0, xtRight, yb4), PartAtItsCorner(xl5, 0, xr5, yb4),
      PartAtItsCorner(xl5, yt6, xr5, h),    PartAtItsCorner(xt, yt6, xtRight, h),
  };
}

// ---- Zoom -------------------------------------------------------------------------------------

RECT ZoomInRect(DWORD width, DWORD height, LONG c) {
  // Rows are derived from columns through the ratio, which keeps the shape; the width must not be
  // 0. On 800 x 600, c = 100 gives (300, 225) to (500, 375), c = 400 fills the screen, and a
  // larger c goes past its edges.
  const double ratio = static_cast<double>(height) / static_cast<double>(width);
  const LONG centre = static_cast<LONG>(width / 2);
  return RECT{centre - c, Trunc((centre - c) * ratio), centre + c, Trunc((centre + c) * ratio)};
}

}  // namespace transitions::shapes
