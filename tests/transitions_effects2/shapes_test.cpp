// Clock, rings, crosses and zoom: their sizes on a full screen, and the frames they record on
// small screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/effect_screen.h"
#include "tests/support/pixel_checks.h"
#include "transitions/shape_geometry.h"

namespace {

using namespace effects_test;
namespace shapes = transitions::shapes;
using Pixel = std::optional<std::uint32_t>;

std::uint8_t TagOf(std::uint32_t pixel) { return static_cast<std::uint8_t>(pixel >> 16); }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// ---- Sizes at the standing constants ----------------------------------------------------------

TEST(ShapeSizes, ClockAndRingsOnA1024By768Screen) {
  const shapes::ClockHand hand = shapes::ClockHandOf(1024, 768, 6, 128);
  EXPECT_EQ(hand.radius, 640.0f);
  EXPECT_EQ(hand.side, 14);

  const shapes::RingPlan rings = shapes::RingPlanOf(1024, 768, 6, 128);
  EXPECT_EQ(rings.radius, 640);
  EXPECT_EQ(rings.side, 9);
  EXPECT_EQ(rings.ringStep, 6);
  EXPECT_EQ(rings.count, 568);
  EXPECT_EQ(rings.countStep, 3);
}

TEST(ShapeSizes, BlocksAreMovedOntoTheScreenOrSkipped) {
  struct Case {
    LONG x, y;
    std::optional<POINT> want;
  };
  const Case cases[] = {
      {-5, 3, POINT{0, 3}},  {35, -2, POINT{31, 0}}, {39, 29, POINT{31, 21}}, {40, 30, POINT{31, 21}},
      {-10, 0, std::nullopt}, {41, 0, std::nullopt}, {0, -10, std::nullopt}, {0, 31, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<POINT> got = shapes::ClipBlock(c.x, c.y, 9, 40, 30);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.x << ", " << c.y;
    if (got) {
      EXPECT_TRUE(got->x == c.want->x && got->y == c.want->y) << c.x << ", " << c.y;
    }
  }
}

// ---- Clock ------------------------------------------------------------------------------------

// The hand of one frame points up and to the right: it starts at the centre, reaches the top
// right corner, and stays right of the centre and above the centre's block.
void ExpectHandUpAndRight(const Snapshot& frame, std::uint8_t tag, int side) {
  const int cx = frame.width / 2, cy = frame.height / 2;
  const auto tagged = [&](int x, int y) { return TagOf(frame.At(x, y)) == tag; };
  EXPECT_TRUE(tagged(cx, cy));
  EXPECT_TRUE(tagged(frame.width - 1, 0));
  EXPECT_FALSE(tagged(0, 0));
  EXPECT_FALSE(tagged(0, frame.height - 1));
  EXPECT_FALSE(tagged(frame.width - 1, frame.height - 1));
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (tagged(x, y)) {
        ASSERT_TRUE(x >= cx && y < cy + side) << "pixel (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(ClockPointer, SweepsOneTurnFromMinus45DegreesBackToIt) {
  EffectScreen screen({120, 90, kXrgb32, 1, false});
  const int priming = screen.PrimingFlips();
  constexpr int kFrames = 361;
  constexpr std::uint8_t kLastFrameTag = 0x20;
  // Before the last frame the new picture changes its tag, so that the last hand stands out.
  screen.SetEventHook([&](const Event& event, int flips) {
    if (event.flip && flips == priming + kFrames - 1) screen.RetagNewPicture(kLastFrameTag);
  });
  ASSERT_TRUE(screen.Wallpaper().ClockPointer());

  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), priming + kFrames + 1);
  const int side = shapes::ClockHandOf(120, 90, 6, 128).side;
  {
    SCOPED_TRACE("first frame");
    ExpectHandUpAndRight(flips[priming].front, 0x40, side);
  }
  {
    SCOPED_TRACE("last frame");
    ExpectHandUpAndRight(flips[priming + kFrames - 1].front, kLastFrameTag, side);
  }
}

// ---- Rings ------------------------------------------------------------------------------------

// On 40 x 30: R = 25, rings 6 apart: outwards r = 0, 6, ..., 24, inwards r = 25, 19, ..., 1.
TEST(CycleZoom, OutwardRingsStartWithOneBlockAtTheCentre) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().CycleZoomOut());
  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + 5 + 1);
  EXPECT_EQ(FirstMismatch(flips[screen.PrimingFlips()].front,
                          [](int x, int y) -> Pixel {
                            const bool block = x >= 20 && x < 29 && y >= 15 && y < 24;
                            return block ? NewPixel(x, y) : OldPixel(x, y);
                          }),
            "");
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

TEST(CycleZoom, InwardRingsStartAtTheCornerDistance) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().CycleZoomIn());
  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + 5 + 1);
  const Snapshot& first = flips[screen.PrimingFlips()].front;
  EXPECT_EQ(first.At(39, 0), NewPixel(39, 0));
  EXPECT_EQ(first.At(0, 0), NewPixel(0, 0));
  EXPECT_EQ(first.At(20, 15), OldPixel(20, 15));
  const Snapshot& lastRing = flips[flips.size() - 2].front;
  EXPECT_EQ(lastRing.At(20, 15), NewPixel(20, 15));
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

// On 10 x 10 (R = 7, angular count 4 - 3 = 1, then -2) the count falls below zero at the second
// ring, which then places a single block instead of stepping its angle backwards for ever.
TEST(CycleZoom, RingsEndOnAScreenTooSmallForTheirCount) {
  for (const auto effect : {&CWallpaper::CycleZoomOut, &CWallpaper::CycleZoomIn}) {
    EffectScreen screen({10, 10, kXrgb32, 1, false});
    EXPECT_TRUE((screen.Wallpaper().*effect)());
    EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips() + 2 + 1);
    EXPECT_TRUE(screen.Front() == screen.NewPicture());
  }
}

// ---- Crosses ----------------------------------------------------------------------------------

struct QuartersCase {
  DWORD width;
  DWORD height;
};

// At the last frame the four quarters meet at the centre, also where a single-precision
// fifth of a thousandth of the half width falls short of it (960 x 0.005 x 200).
TEST(CrossIn, QuartersAreCompleteAtTheLastFrame) {
  for (const QuartersCase c : {QuartersCase{1024, 768}, QuartersCase{1920, 1080}, QuartersCase{40, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const LONG w = static_cast<LONG>(c.width), h = static_cast<LONG>(c.height);
    const LONG hw = w / 2, hh = h / 2;
    const auto parts = shapes::CrossInParts(c.width, c.height, shapes::kCrossFrames);
    const shapes::ScreenPart want[4] = {{{0, 0, hw, hh}, 0, 0},
                                        {{0, hh, hw, h}, 0, hh},
                                        {{hw, 0, w, hh}, hw, 0},
                                        {{hw, hh, w, h}, hw, hh}};
    for (int q = 0; q < 4; ++q) {
      EXPECT_TRUE(SameRect(parts[q].source, want[q].source) && parts[q].x == want[q].x && parts[q].y == want[q].y)
          << "quarter " << q << ": " << Text(parts[q].source) << " to " << parts[q].x << ", " << parts[q].y;
    }
  }
}

// What frame i of the quarters shows on 40 x 30: the inner corners of the quarters, ix wide
// and iy high at the top and left, reaching from xr and yb at the right and bottom.
struct QuarterFrame {
  int ix, iy, yb, xr;

  Pixel At(int x, int y) const {
    const int fromX = x < ix ? x + 20 - ix : x >= xr ? x - xr + 20 : -1;
    const int fromY = y < iy ? y + 15 - iy : y >= yb ? y - yb + 15 : -1;
    if (fromX < 0 || fromY < 0) return OldPixel(x, y);
    return NewPixel(fromX, fromY);
  }
};

// Frame 1 (ix = iy = 0, yb = 29, xr = 39) shows only the bottom-right quarter's inner corner
// pixel; frame 100 (ix = 10, iy = 7, yb = 22, xr = 30) a corner of every quarter.
TEST(CrossIn, QuartersSlideInFromTheCornersOnASmallScreen) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().CrossIn());
  const auto flips = screen.Flips();
  const int priming = screen.PrimingFlips();
  ASSERT_EQ(static_cast<int>(flips.size()), priming + shapes::kCrossFrames);
  const std::pair<int, QuarterFrame> frames[] = {{1, {0, 0, 29, 39}}, {100, {10, 7, 22, 30}}};
  for (const auto& [i, frame] : frames) {
    EXPECT_EQ(FirstMismatch(flips[priming + i - 1].front, [&](int x, int y) { return frame.At(x, y); }), "")
        << "frame " << i;
  }
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

// Corners start at column 0: on screens 400 to 799 wide the first frame already has a column
// to draw, and no column is left to the old picture.
TEST(CrossCorners, CornersStartAtTheLeftEdge) {
  const auto parts = shapes::CrossCornerParts(600, 480, 1);
  const RECT want[4] = {{0, 0, 1, 1}, {0, 478, 1, 480}, {598, 0, 600, 1}, {598, 478, 600, 480}};
  for (int q = 0; q < 4; ++q) {
    EXPECT_TRUE(SameRect(parts[q].source, want[q])) << q << ": " << Text(parts[q].source);
    EXPECT_TRUE(parts[q].x == want[q].left && parts[q].y == want[q].top) << q;
  }
}

TEST(CrossCorners, DrawsTheWholePictureOntoTheOverlay) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().CrossCorners());
  EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips());
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

TEST(CrossCorners, AStopLeavesTheFourGrowingCorners) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  CWallpaper& w = screen.Wallpaper();
  int writes = 0;
  screen.SetEventHook([&](const Event& event, int) {
    if (!event.flip && ++writes == 100) w.RequestAbort();
  });
  ASSERT_TRUE(w.CrossCorners());
  const Snapshot front = screen.Front();
  for (const POINT corner : {POINT{0, 0}, POINT{39, 0}, POINT{0, 29}, POINT{39, 29}}) {
    EXPECT_EQ(front.At(corner.x, corner.y), NewPixel(corner.x, corner.y)) << corner.x << ", " << corner.y;
  }
  EXPECT_EQ(front.At(20, 15), OldPixel(20, 15));
  EXPECT_EQ(front.At(0, 15), OldPixel(0, 15));
  EXPECT_EQ(front.At(20, 0), OldPixel(20, 0));
}

// On 220 x 200 the stripes are 1 pixel wide. The first frame shows the cross at the centre:
// row 100 across the screen, row 102 right of the centre, column 110 from top to bottom.
TEST(CrossStripes, StartsAsACrossThroughTheCentreAndEndsWithTheNewPicture) {
  EffectScreen screen({220, 200, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().CrossStripes());
  const auto flips = screen.Flips();
  const int priming = screen.PrimingFlips();
  ASSERT_EQ(static_cast<int>(flips.size()), priming + shapes::kCrossFrames + 1 + 1);
  EXPECT_EQ(FirstMismatch(flips[priming].front,
                          [](int x, int y) -> Pixel {
                            const bool cross = y == 100 || (y == 102 && x >= 110) || x == 110;
                            return cross ? NewPixel(x, y) : OldPixel(x, y);
                          }),
            "");
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

// ---- Zoom -------------------------------------------------------------------------------------

TEST(ZoomIn, GrowsFromTheCentreInTheShapeOfA1024By768Screen) {
  EXPECT_TRUE(SameRect(shapes::ZoomInRect(1024, 768, 1), RECT{511, 383, 513, 384}));
  EXPECT_TRUE(SameRect(shapes::ZoomInRect(1024, 768, 509), RECT{3, 2, 1021, 765}));
  for (LONG c = shapes::kZoomFirstHalfWidth; c < 512; c += shapes::kZoomHalfWidthStep) {
    const RECT r = shapes::ZoomInRect(1024, 768, c);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    ASSERT_EQ(r.left + r.right, 1024) << c;
    ASSERT_LE(std::abs(4 * height - 3 * width), 4) << c << ": " << Text(r);
  }
}

TEST(ZoomIn, StretchesTheNewPictureOntoTheOverlayThenFlipsItIn) {
  EffectScreen screen({40, 30, kXrgb32, 1, false});
  ASSERT_TRUE(screen.Wallpaper().ZoomIn());
  const auto areas = screen.WrittenAreas();
  ASSERT_EQ(areas.size(), 5u);  // c = 1, 5, 9, 13, 17
  EXPECT_TRUE(SameRect(areas.front(), RECT{19, 14, 21, 15})) << Text(areas.front());
  EXPECT_TRUE(SameRect(areas.back(), RECT{3, 2, 37, 27})) << Text(areas.back());
  const auto flips = screen.Flips();
  ASSERT_EQ(flips.size(), 1u);
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

}  // namespace
