// The paths of the automatic movement, worked out by hand from the screen and picture sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine_workers.h"
#include "engine/auto_move.h"

namespace {

struct Run {
  char direction;  // 'R', 'L', 'D', 'U'
  LONG length;     // in steps
};

// The frames of a movement, stopped after `limit` of them.
std::vector<engine::MoveFrame> Frames(const engine::MoveArea& area, std::size_t limit) {
  std::vector<engine::MoveFrame> frames;
  engine::RunAutoMove(area, [&](const engine::MoveFrame& frame) {
    frames.push_back(frame);
    return frames.size() < limit;
  });
  return frames;
}

// Consecutive frames' source positions as runs of one direction.
std::vector<Run> Runs(const std::vector<engine::MoveFrame>& frames) {
  std::vector<Run> runs;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const LONG dx = frames[i].source.left - frames[i - 1].source.left;
    const LONG dy = frames[i].source.top - frames[i - 1].source.top;
    const char direction = dx > 0 ? 'R' : dx < 0 ? 'L' : dy > 0 ? 'D' : 'U';
    if (!runs.empty() && runs.back().direction == direction) {
      ++runs.back().length;
    } else {
      runs.push_back({direction, 1});
    }
  }
  return runs;
}

std::string Text(const std::vector<Run>& runs) {
  std::string text;
  for (const Run& run : runs) text += std::string(1, run.direction) + std::to_string(run.length) + " ";
  return text;
}

engine::MoveArea Larger(LONG pw, LONG ph, LONG w, LONG h) {
  engine::MoveArea area;
  area.showMode = 4;
  area.pictureWidth = pw;
  area.pictureHeight = ph;
  area.screenWidth = w;
  area.screenHeight = h;
  return area;
}

// 3000 x 2000 on 1024 x 768: bands at tops 0 and 768; 2000 < 768 + 1536, so the view goes down
// to 1232 and sweeps the bottom band; then up the right side and left along the top, and again
// rightwards.
TEST(AutoMovePath, ABandTourOfAPictureMoreThanTwiceTheScreen) {
  const auto frames = Frames(Larger(3000, 2000, 1024, 768), 10370);
  EXPECT_EQ(frames.front().source.left, 0);
  EXPECT_EQ(frames.front().source.top, 0);
  EXPECT_EQ(Text(Runs(frames)), "R1976 D768 L1976 D464 R1976 U1232 L1976 R1 ");
  for (const auto& frame : frames) {
    ASSERT_EQ(frame.source.right - frame.source.left, 1024);
    ASSERT_EQ(frame.source.bottom - frame.source.top, 768);
    ASSERT_EQ(frame.x, 0);
    ASSERT_EQ(frame.y, 0);
  }
}

// 1500 x 1000 is not twice the screen: around the rim, again and again.
TEST(AutoMovePath, ARimTourOtherwise) {
  EXPECT_EQ(Text(Runs(Frames(Larger(1500, 1000, 1024, 768), 2 * 1416 + 2))), "R476 D232 L476 U232 R476 D232 L476 U232 R1 ");
}

// A view away from the corner first returns left, then up, then tours.
TEST(AutoMovePath, TheViewFirstReturnsToTheTopLeftCorner) {
  engine::MoveArea area = Larger(1500, 1000, 1024, 768);
  area.startX = 10;
  area.startY = 5;
  EXPECT_EQ(Text(Runs(Frames(area, 20))), "L10 U5 R4 ");
}

// Wider only: left and right; the first leg goes left unless the view starts at 0; on a YUV
// overlay x steps by 2 and stops at the end; each frame draws the full height at the
// placement's top.
TEST(AutoMovePath, AWiderPictureSwingsSideways) {
  engine::MoveArea area;
  area.showMode = 3;
  area.pictureWidth = 40;
  area.pictureHeight = 10;
  area.screenWidth = 33;
  area.screenHeight = 20;
  area.placementTop = 5;
  EXPECT_EQ(Text(Runs(Frames(area, 15))), "R7 L7 ");
  area.startX = 3;
  EXPECT_EQ(Text(Runs(Frames(area, 12))), "L3 R7 L1 ");
  area.startX = 0;
  area.xStep = 2;
  const auto frames = Frames(area, 6);
  std::vector<LONG> lefts;
  for (const auto& frame : frames) lefts.push_back(frame.source.left);
  EXPECT_EQ(lefts, (std::vector<LONG>{0, 2, 4, 6, 7, 5}));
  EXPECT_EQ(frames[1].source.right, 35);
  EXPECT_EQ(frames[1].source.bottom, 10);
  EXPECT_EQ(frames[1].x, 0);
  EXPECT_EQ(frames[1].y, 5);
}

// Taller only: down and up by 1, drawing the full width at the placement's left.
TEST(AutoMovePath, ATallerPictureSwingsUpAndDown) {
  engine::MoveArea area;
  area.showMode = 2;
  area.pictureWidth = 10;
  area.pictureHeight = 30;
  area.screenWidth = 40;
  area.screenHeight = 26;
  area.placementLeft = 15;
  area.xStep = 2;
  const auto frames = Frames(area, 12);
  EXPECT_EQ(Text(Runs(frames)), "D4 U4 D3 ");
  EXPECT_EQ(frames[2].source.top, 2);
  EXPECT_EQ(frames[2].source.right, 10);
  EXPECT_EQ(frames[2].source.bottom, 28);
  EXPECT_EQ(frames[2].x, 15);
  EXPECT_EQ(frames[2].y, 0);
}

// Pictures that fit have nothing to move: no frame, and the run waits to be stopped.
TEST(AutoMovePath, FittingPicturesDoNotMove) {
  for (int mode : {0, 1, 5}) {
    engine::MoveArea area = Larger(100, 100, 200, 200);
    area.showMode = mode;
    bool drawn = false;
    EXPECT_FALSE(engine::RunAutoMove(area, [&](const engine::MoveFrame&) { return drawn = true; }));
    EXPECT_FALSE(drawn);
  }
}

TEST(IntervalThread, TheIntervalInMilliseconds) {
  struct Case {
    LONG interval;
    LONG unit;
    DWORD milliseconds;
  };
  const Case cases[] = {{1, 0, 1000}, {0, 0, 0}, {5, 1, 300000}, {2, 2, 7200000}, {3, 7, 180000}, {0, 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IntervalMilliseconds(c.interval, c.unit), c.milliseconds) << c.interval << " in unit " << c.unit;
  }
}

}  // namespace
