// Placement arithmetic of the presentation routines.
#include "transitions/placement.h"

#include <gtest/gtest.h>

namespace {

using namespace transitions;

TEST(Placement, AutoFittingStaysWithinItsBounds) {
  // 300 x 200 on 1024 x 768: x from 482 to 602, y from 0 to 568.
  DWORD lowX = 0xFFFFFFFF, highX = 0, lowY = 0xFFFFFFFF, highY = 0;
  for (int r = 0; r <= 32767; ++r) {
    const DWORD x = AutoFittingX(r, 1024, 300, 1);
    const DWORD y = AutoFittingY(r, 768, 200);
    lowX = std::min(lowX, x);
    highX = std::max(highX, x);
    lowY = std::min(lowY, y);
    highY = std::max(highY, y);
    EXPECT_EQ(AutoFittingX(r, 1024, 300, 4) % 2, 0u) << r;
    EXPECT_EQ(AutoFittingX(r, 1024, 300, 11) % 2, 0u) << r;
  }
  EXPECT_EQ(lowX, 482u);
  EXPECT_EQ(highX, 602u);
  EXPECT_EQ(lowY, 0u);
  EXPECT_EQ(highY, 568u);
}

TEST(Placement, AutoFittingKnownValues) {
  // Worked by hand: 16384 * 362 / 98301 = 60.33 -> 60, + 482.
  EXPECT_EQ(AutoFittingX(16384, 1024, 300, 1), 542u);
  // 32-bit formats keep an odd column, 24-bit and narrower make it even.
  EXPECT_EQ(AutoFittingX(16384 + 272, 1024, 300, 0) % 2, 1u);  // 543
  EXPECT_EQ(AutoFittingX(16384 + 272, 1024, 300, 5), 542u);
  // Single precision: 32767 * 568 / 32767 lands on 568.0 after float rounding.
  EXPECT_EQ(AutoFittingY(32767, 768, 200), 568u);
  EXPECT_EQ(AutoFittingY(16384, 768, 200), 284u);
  // No free space: always the corner.
  EXPECT_EQ(AutoFittingX(32767, 640, 640, 1), 0u);
  EXPECT_EQ(AutoFittingY(32767, 480, 480), 0u);
}

TEST(Placement, ScrollDirections) {
  // Tall pictures: top first only for the top eighth of the range.
  EXPECT_EQ(TallerDirection(0), 0);
  EXPECT_EQ(TallerDirection(28671), 6);
  EXPECT_EQ(TallerDirection(28672), 7);
  EXPECT_EQ(TallerDirection(32767), 8);
  // Wide pictures: left first up to 16383.
  EXPECT_EQ(WiderDirection(16383), 3);
  EXPECT_EQ(WiderDirection(16384), 4);
  EXPECT_EQ(WiderDirection(32767), 8);
}

TEST(Placement, TallerAutoColumn) {
  // 300 wide on 1024: (2/3) * 724 = 482.67, + up to 241, truncated after the sum.
  EXPECT_EQ(TallerAutoX(0, 1024, 300), 482u);
  EXPECT_EQ(TallerAutoX(32767, 1024, 300), 723u);
  EXPECT_EQ(MakeEven(723), 722u);
  EXPECT_EQ(MakeEven(0), 0u);
  EXPECT_EQ(TallerAutoX(12345, 640, 640), 0u);
}

TEST(Placement, ScrollStepByFormat) {
  // The four 32-bit formats step one column, the 24-bit, 16-bit and YUV formats two.
  const DWORD expected[12] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2};
  for (DWORD f = 0; f < 12; ++f) EXPECT_EQ(ScrollStepX(f), expected[f]) << f;
}

}  // namespace
