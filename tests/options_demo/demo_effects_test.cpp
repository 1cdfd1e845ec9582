// The 36 effects of the transition preview run on two 200 x 150 buffers: their frame counts,
// their last picture, their stops, and the pictures of the effects whose frames say most.
#include "options/demo_effects.h"

#include <algorithm>
#include <set>

#include "options/demo_pictures.h"
#include "platform/ddraw/driver_profile.h"
#include "tests/options_demo/demo_fixture.h"

namespace demo_test {
namespace {

struct EffectCase {
  int index;
  const char* name;
  int frames;  // frames made visible before the final copy (counted by hand from the loops)
};

// Frames of a 200 x 150 preview with a step of 3.
const EffectCase kEffects[] = {
    {0, "Sliding from Left", 67},   // a = 1, 4, ..., 199
    {1, "Sliding from Right", 67},  // a = 199, ..., 1
    {2, "Sliding from Top", 50},    // b = 1, ..., 148
    {3, "Sliding from Bottom", 50},
    {4, "Fade-in", 85},         // n = 255, 252, ..., 3
    {5, "Clock Pointer", 720},  // half a degree a ray, a full turn
    {6, "Cycle Zoom In", 34},   // rings from radius 125 inward
    {7, "Cycle Zoom Out", 44},  // rings out to radius 125
    {8, "Cross In", 67},        // i = 1, ..., 199
    {9, "Cross Out", 67},
    {10, "Cross Show", 56},
    {11, "Zoom In", 33},       // c = 1, ..., 97
    {12, "Close Screen", 34},  // k = 0, ..., 99
    {13, "Open Screen", 34},
    {14, "Vertical Line", 200},          // every column, each made visible at once
    {15, "Horazontal Line", 150},        // every row
    {16, "Diagonal Bottom Right", 116},  // starts x = 197 ... 2, then y = 147 ... 0
    {17, "Diagonal Top Right", 116},     // starts x = 197 ... 2, then y = 0 ... 147
    {18, "Diagonal Bottom Left", 117},   // starts x = 0 ... 198, then y = 150 ... 3
    {19, "Diagonal Top Left", 117},      // starts x = 0 ... 198, then y = 0 ... 147
    {20, "Pull Left", 67},
    {21, "Pull Right", 67},
    {22, "Pull Up", 50},
    {23, "Pull Down", 50},
    {24, "Squares", 494},  // (200 div 8 + 1) x (150 div 8 + 1) blocks
    {25, "Helix", 169},    // 13 x 13 blocks of 16 x 12
    {26, "Move Left", 67},
    {27, "Move Right", 67},
    {28, "Move Up", 50},
    {29, "Move Down", 50},
    {30, "Vertical Shutter", 40},
    {31, "Horizontal Shutter", 20},
    {32, "Vertical Intercross", 50},    // k = 0, ..., 147
    {33, "Horizontal Intercross", 67},  // k = 0, ..., 198
    {34, "Left Fog", 33},               // p = 0, 10, ..., 320
    {35, "Right Fog", 33},              // p = 200, 190, ..., -120
};

class DemoEffectTest : public ::testing::Test {
 protected:
  DemoDisplay display_;
};

TEST_F(DemoEffectTest, EveryEffectRunsItsFramesAndEndsOnTheWholeNewPicture) {
  for (const EffectCase& effect : kEffects) {
    SCOPED_TRACE(effect.name);
    DemoBuffers buffers;
    EXPECT_TRUE(buffers.Runner().RunEffect(effect.index));
    EXPECT_EQ(buffers.Frames().Steps(), effect.frames);
    EXPECT_EQ(buffers.Frames().Finals(), 1);
    EXPECT_TRUE(buffers.Shown() == buffers.NewPicture());
  }
}

// Under a transition time of 0.3 s a preview whose sleeps add up to more shows as many frames
// as that share allows, each gathering several steps, and still ends on the new picture:
// frames x 300 / (frames x sleep). One that is already shorter keeps its frames.
TEST_F(DemoEffectTest, ATransitionTimeGathersStepsIntoFewerFrames) {
  const struct {
    int index;
    const char* name;
    int frames;
  } cases[] = {
      {5, "Clock Pointer", 150},    // 720 rays of 2 ms: 1440 ms
      {4, "Fade-in", 23},           // 85 levels of 13 ms: 1105 ms
      {30, "Vertical Shutter", 15}, // 40 frames of 20 ms: 800 ms
      {25, "Helix", 30},            // 169 blocks of 10 ms: 1690 ms
      {0, "Sliding from Left", 67}, // 67 frames of 2 ms: already shorter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DemoBuffers buffers;
    buffers.Runner().SetTransitionTime(3);
    EXPECT_TRUE(buffers.Runner().RunEffect(c.index));
    EXPECT_EQ(buffers.Frames().Steps(), c.frames);
    EXPECT_EQ(buffers.Frames().Finals(), 1) << "the run that counts the steps shows nothing";
    EXPECT_TRUE(buffers.Shown() == buffers.NewPicture());
  }
}

// A stop request is seen within one frame, and the effect then shows the whole new picture at
// once. Six frames: the line effects test the state after every third line.
TEST_F(DemoEffectTest, AStopEndsEveryEffectWithinOneFrameOnTheNewPicture) {
  constexpr int kStopAt = 6;
  const std::uint64_t videoMemoryBefore = platform::ddraw::VideoMemoryInUse();
  for (const EffectCase& effect : kEffects) {
    SCOPED_TRACE(effect.name);
    {
      DemoBuffers buffers;
      CDemoTransition& runner = buffers.Runner();
      buffers.Frames().OnStep([&runner](int n) {
        if (n == kStopAt) runner.state.store(DEMO_STOP);
      });
      runner.RunEffect(effect.index);
      EXPECT_EQ(buffers.Frames().Steps(), kStopAt);
      EXPECT_EQ(buffers.Frames().Finals(), 1);
      EXPECT_TRUE(buffers.Shown() == buffers.NewPicture());
    }
    // Temporary copies of the old picture are gone with the effect.
    EXPECT_EQ(platform::ddraw::VideoMemoryInUse(), videoMemoryBefore);
  }
}

TEST_F(DemoEffectTest, VerticalLineShowsEveryColumnExactlyOnce) {
  DemoBuffers buffers;
  const Pixels newer = buffers.NewPicture();
  std::set<int> columnsShown;
  bool oneNewColumnPerFrame = true;
  buffers.Frames().OnStep([&](int) {
    const Pixels shown = buffers.Shown();
    std::set<int> now;
    for (int x = 0; x < kDemoWidth; ++x) {
      bool whole = true;
      for (int y = 0; y < kDemoHeight && whole; ++y) whole = shown[y * kDemoWidth + x] == newer[y * kDemoWidth + x];
      if (whole) now.insert(x);
    }
    oneNewColumnPerFrame = oneNewColumnPerFrame && now.size() == columnsShown.size() + 1 &&
                           std::includes(now.begin(), now.end(), columnsShown.begin(), columnsShown.end());
    columnsShown = now;
  });
  buffers.Runner().RunEffect(14);
  EXPECT_TRUE(oneNewColumnPerFrame);
  EXPECT_EQ(columnsShown.size(), 200u);
}

// The blocks of the last column and row are pulled in to end at the edges, so the blocks alone
// cover the whole picture before the final copy.
TEST_F(DemoEffectTest, SquaresCoverThePictureWithTheirClampedBlocks) {
  DemoBuffers buffers;
  Pixels beforeFinalCopy;
  buffers.Frames().OnStep([&](int n) {
    if (n == 494) beforeFinalCopy = buffers.Shown();
  });
  buffers.Runner().RunEffect(24);
  EXPECT_TRUE(beforeFinalCopy == buffers.NewPicture());
}

// Red channels: old 0x80, new 0x40. A column with weight w for the new picture holds
// (0x80 x (256 - w) + 0x40 x w) >> 8; green and blue are equal in both pictures.
std::uint32_t FogRed(unsigned w) { return (0x80 * (256 - w) + 0x40 * w) >> 8; }

TEST_F(DemoEffectTest, FogsBlendABand128PixelsWideBehindTheirEdge) {
  struct FogCase {
    const char* name;
    int index;
    int frame;  // the edge after this frame
    int column;
    unsigned weight;
  };
  const FogCase cases[] = {
      {"left fog, edge 0: nothing yet", 34, 1, 0, 0},           {"left fog, edge 100: column 0", 34, 11, 0, 200},
      {"left fog, edge 100: column 99", 34, 11, 99, 2},         {"left fog, edge 100: column 100", 34, 11, 100, 0},
      {"left fog, edge 200: column 50 whole", 34, 21, 50, 256}, {"right fog, edge 100: column 199", 35, 11, 199, 198},
      {"right fog, edge 100: column 101", 35, 11, 101, 2},      {"right fog, edge 100: column 100", 35, 11, 100, 0},
  };
  for (const FogCase& c : cases) {
    SCOPED_TRACE(c.name);
    DemoBuffers buffers;
    Pixels atFrame;
    buffers.Frames().OnStep([&](int n) {
      if (n == c.frame) atFrame = buffers.Shown();
    });
    buffers.Runner().RunEffect(c.index);
    ASSERT_EQ(atFrame.size(), static_cast<std::size_t>(kDemoWidth * kDemoHeight));
    for (int y : {0, 75, 149}) {
      const std::uint32_t pixel = atFrame[y * kDemoWidth + c.column];
      EXPECT_EQ(pixel >> 16, FogRed(c.weight)) << "row " << y;
      EXPECT_EQ(pixel & 0xFFFF, (static_cast<std::uint32_t>(c.column) << 8) | static_cast<std::uint32_t>(y));
    }
  }
}

TEST_F(DemoEffectTest, FadeInMixesEveryPixelAFrameAtATime) {
  DemoBuffers buffers;
  std::vector<std::uint32_t> redOfPixel42;
  buffers.Frames().OnStep([&](int) { redOfPixel42.push_back(buffers.Shown()[42 * kDemoWidth + 42] >> 16); });
  buffers.Runner().RunEffect(4);
  ASSERT_EQ(redOfPixel42.size(), 85u);
  // Frame j has n = 255 - 3j: (0x80 x n + 0x40 x (256 - n)) >> 8.
  EXPECT_EQ(redOfPixel42[0], (0x80u * 255 + 0x40u * 1) >> 8);
  EXPECT_EQ(redOfPixel42[42], (0x80u * 129 + 0x40u * 127) >> 8);
  EXPECT_EQ(redOfPixel42[84], (0x80u * 3 + 0x40u * 253) >> 8);
}

// The Move effects shift what the shown buffer holds: after frames k = 0, 3 and 6 the old
// picture has moved by 0 + 3 + 6 columns.
TEST_F(DemoEffectTest, MoveLeftShiftsTheOldPictureFasterAndFaster) {
  DemoBuffers buffers;
  Pixels third;
  buffers.Frames().OnStep([&](int n) {
    if (n == 3) third = buffers.Shown();
  });
  buffers.Runner().RunEffect(26);
  ASSERT_FALSE(third.empty());
  EXPECT_EQ(third[10 * kDemoWidth + 0], OldPixel(32, 9, 10));
  EXPECT_EQ(third[10 * kDemoWidth + 190], OldPixel(32, 199, 10));
  EXPECT_EQ(third[10 * kDemoWidth + 194], NewPixel(32, 0, 10));  // the new picture's first 6 columns at the right
}

// A run loads the next picture of the cycle into the next-picture buffer, then runs the effect
// (state running meanwhile, idle afterwards); -1 shows the new picture at once; an index past
// the list only loads the picture.
TEST_F(DemoEffectTest, RunDemoLoadsTheNextPictureThenRunsTheRequest) {
  struct Case {
    const char* name;
    int index;
    int steps;
    int finals;
    bool shownIsNewPicture;
  };
  const Case cases[] = {
      {"Sliding from Left", 0, 67, 1, true}, {"no selection", -1, 1, 0, true}, {"past the list", 36, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoBuffers buffers;
    buffers.Runner().state.store(DEMO_IDLE);
    const int picture = kCycleAfter[DemoPictureCounter()];
    bool runningThroughout = true;
    buffers.Frames().OnStep(
        [&](int) { runningThroughout = runningThroughout && buffers.Runner().state.load() == DEMO_RUNNING; });
    buffers.Runner().RunDemo(c.index);
    EXPECT_EQ(buffers.Frames().Steps(), c.steps);
    EXPECT_EQ(buffers.Frames().Finals(), c.finals);
    EXPECT_TRUE(runningThroughout);
    EXPECT_EQ(buffers.Runner().state.load(), DEMO_IDLE);
    EXPECT_EQ(PictureInBuffer(buffers.NextPicture()), picture);
    EXPECT_EQ(PictureInBuffer(buffers.Shown()), c.shownIsNewPicture ? picture : 0);
    if (!c.shownIsNewPicture) {
      EXPECT_TRUE(buffers.Shown() == buffers.OldPicture());
    }
  }
}

// Fade-in animates only 5-6-5 pixels; the fogs animate both 16-bit layouts.
TEST(DemoPixelFormats, FadeAndFogFollowThePixelLayout) {
  using platform::ddraw::SixteenBitLayout;
  struct Case {
    const char* name;
    SixteenBitLayout layout;
    int index;
    int frames;
  };
  const Case cases[] = {
      {"fade, 5-6-5", SixteenBitLayout::Rgb565, 4, 85},         {"fade, 5-5-5", SixteenBitLayout::Xrgb1555, 4, 0},
      {"left fog, 5-6-5", SixteenBitLayout::Rgb565, 34, 33},    {"left fog, 5-5-5", SixteenBitLayout::Xrgb1555, 34, 33},
      {"right fog, 5-5-5", SixteenBitLayout::Xrgb1555, 35, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoDisplay display(16, c.layout);
    DemoBuffers buffers(16);
    buffers.Runner().RunEffect(c.index);
    EXPECT_EQ(buffers.Frames().Steps(), c.frames);
    EXPECT_EQ(buffers.Frames().Finals(), 1);
    EXPECT_TRUE(buffers.Shown() == buffers.NewPicture());
  }
}

// With no video memory left for a copy of the old picture, the ring effects only show the new
// picture; the Pull and screen effects take their copy from system memory and run.
TEST(DemoVideoMemory, WithoutVideoMemoryForACopyRingsJumpAndPullsUseSystemMemory) {
  struct Case {
    const char* name;
    int index;
    int frames;
  };
  const Case cases[] = {
      {"Cycle Zoom In", 6, 0}, {"Cycle Zoom Out", 7, 0}, {"Open Screen", 13, 34}, {"Pull Down", 23, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Room for the two buffers of 200 x 150 x 4 bytes, not for a third.
    DemoDisplay display(32, platform::ddraw::SixteenBitLayout::Rgb565, 2 * 120000 + 1000);
    DemoBuffers buffers;
    buffers.Runner().RunEffect(c.index);
    EXPECT_EQ(buffers.Frames().Steps(), c.frames);
    EXPECT_EQ(buffers.Frames().Finals(), 1);
    EXPECT_TRUE(buffers.Shown() == buffers.NewPicture());
  }
}

}  // namespace
}  // namespace demo_test
