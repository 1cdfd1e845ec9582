/*
 * Turns generator values and free screen space into picture positions and scroll directions. The
 * functions keep no state, so the caller draws r and makes sure that the picture is no larger than
 * the screen, since the unsigned subtraction would otherwise wrap to a huge number.
 */
#include "transitions/placement.h"

namespace transitions {
namespace {

// The double nearest to 1 / (3 x 32767).
constexpr double kThirdOfRandRange = 1.0 / 98301.0;
// The single-precision 1 / 32767, which is exactly 32769 / 2^30.
constexpr float kUnitOfRandRange = 32769.0f / 1073741824.0f;
constexpr float kEighthsOfRandRangeSingle = 8.0f / 32767.0f;
constexpr double kEighthsOfRandRangeDouble = 8.0 / 32767.0;
constexpr double kTwoThirds = 0.6666666666666666;
constexpr DWORD kFirst24BitFormat = 4;

}  // namespace

DWORD AutoFittingX(int r, DWORD screenWidth, DWORD pictureWidth, DWORD formatIndex) {
  const DWORD freeWidth = screenWidth - pictureWidth;
  const double spread = static_cast<double>(r) * static_cast<double>(freeWidth >> 1) * kThirdOfRandRange;
  // The random part is cut to a whole number before the base is added. With 602 free columns and r
  // 16384 it is 50 and the base 401, giving 451, or 450 from format index 4 on.
  DWORD x = static_cast<DWORD>(static_cast<int>(spread)) + (2u * freeWidth) / 3u;
  if (formatIndex >= kFirst24BitFormat && (x & 1u)) x -= 1;
  return x;
}

DWORD AutoFittingY(int r, DWORD screenHeight, DWORD pictureHeight) {
  const float product = static_cast<float>(r) * static_cast<float>(screenHeight - pictureHeight);
  const float y = product * kUnitOfRandRange;
  return static_cast<DWORD>(static_cast<int>(y));
}

// Reaches 7 from r 28672 on, the top eighth of the range.
int TallerDirection(int r) { return static_cast<int>(static_cast<float>(r) * kEighthsOfRandRangeSingle); }

DWORD TallerAutoX(int r, DWORD screenWidth, DWORD pictureWidth) {
  const DWORD freeWidth = screenWidth - pictureWidth;
  // Uses the full free width, not half as in AutoFittingX, so the column can reach the right edge.
  // Truncating the spread first matters: 100 free columns and r 16384 give 66.67 + 16, hence 82
  // and not 83.
  const int spread =
      static_cast<int>(static_cast<double>(r) * static_cast<double>(freeWidth) * kThirdOfRandRange);
  return static_cast<DWORD>(static_cast<int>(kTwoThirds * static_cast<double>(freeWidth) + spread));
}

int WiderDirection(int r) { return static_cast<int>(static_cast<double>(r) * kEighthsOfRandRangeDouble); }

}  // namespace transitions
