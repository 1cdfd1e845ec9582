// "Transition Time": every effect lasts about the time set, whatever the screen's size, and
// keeps its look; an effect already shorter keeps its own pace. Durations are counted in shown
// frames: a flip takes effect at the next refresh of the 60 Hz display, so 120 frames are 2 s.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/settings.h"
#include "tests/support/effect_screen.h"
#include "tests/support/pixel_checks.h"
#include "transitions/effect_pace.h"

namespace {

using namespace effects_test;
using transitions::EffectPace;
using Pixel = std::optional<std::uint32_t>;

constexpr DWORD kTwoSeconds = 20;  // tenths
constexpr int kFramesInTwoSeconds = 120;

void SetTransitionTime(EffectScreen& screen, DWORD tenths) { screen.Wallpaper().settings.transitionTime = tenths; }

TEST(EffectPace, ShowsAsManyFramesAsFitAndAlwaysTheLastStep) {
  struct Case {
    long long steps, frames, shown;
  };
  for (const Case c : {Case{41, 6, 6}, Case{1920, 120, 120}, Case{3840, 120, 120}, Case{39, 60, 39}, Case{5, 1, 1}}) {
    SCOPED_TRACE(c.steps);
    const EffectPace pace(c.steps, c.frames);
    long long shown = 0;
    for (long long step = 0; step < c.steps; ++step) shown += pace.EndsFrame(step) ? 1 : 0;
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(pace.EndsFrame(c.steps - 1));
  }
}

TEST(EffectPace, FramesLastWholeRefreshesAndZeroIsTheDesignsPace) {
  EXPECT_EQ(transitions::ShownFrame(15, 60).microseconds, 16666);
  EXPECT_EQ(transitions::ShownFrame(0, 60).microseconds, 16666);
  EXPECT_EQ(transitions::ShownFrame(30, 60).microseconds, 33333);
  EXPECT_EQ(transitions::PausedFrame(0).microseconds, 1000);
  EXPECT_EQ(transitions::PausedFrame(15).microseconds, 15000);

  const transitions::FrameLength refresh = transitions::ShownFrame(0, 60);
  const transitions::FrameLength slideFrame = transitions::ShownFrame(15, 60);
  EXPECT_TRUE(EffectPace::ToLast(1920, slideFrame, 0, refresh).DesignPace());
  EXPECT_EQ(EffectPace::ToLast(1920, slideFrame, 2000, refresh).Frames(), 120);
  EXPECT_EQ(EffectPace::ToLast(3840, slideFrame, 2000, refresh).Frames(), 120);
  EXPECT_TRUE(EffectPace::ToLast(100, slideFrame, 2000, refresh).DesignPace()) << "1.7 s is already shorter than 2 s";

  // Drawn straight onto the screen with a pause of 2 ms: 6000 steps are 12 s. In 2 s no more
  // than 120 frames reach a 60 Hz screen; each pauses its share, 2000 / 120 = 16 ms.
  const EffectPace diagonal = EffectPace::ToLast(6000, transitions::PausedFrame(2), 2000, refresh);
  EXPECT_EQ(diagonal.Frames(), 120);
  EXPECT_EQ(diagonal.PauseMs(2), 16u);
  // 200 steps of 3 ms are 0.6 s: already shorter.
  EXPECT_TRUE(EffectPace::ToLast(200, transitions::PausedFrame(3), 2000, refresh).DesignPace());

  EXPECT_EQ(transitions::CountUp(0, 1920, 1), 1920);
  EXPECT_EQ(transitions::CountUp(1, 41, 2), 20);
  EXPECT_EQ(transitions::CountDown(40, 1, 1), 40);
  EXPECT_EQ(transitions::CountDown(40, 1, 3), 14);
}

// A slide of 1920 or 3840 columns, one a frame at the design's pace (32 s or 64 s), lasts
// 2 s: 120 frames and the final copy, which shows the exact new picture. Its length depends on
// the width alone; a low screen keeps the test light under the sanitizers.
class SlideInTwoSeconds : public testing::TestWithParam<int> {};

TEST_P(SlideInTwoSeconds, LastsTwoSecondsAndEndsOnTheNewPicture) {
  const int width = GetParam();
  EffectScreen screen({width, width / 16, kXrgb32, 1, false, true, false});
  SetTransitionTime(screen, kTwoSeconds);
  ASSERT_TRUE(screen.Wallpaper().SlidingFromLeft());
  const int shownFrames = static_cast<int>(screen.Flips().size()) - screen.PrimingFlips();
  EXPECT_GE(shownFrames, kFramesInTwoSeconds - 1);
  EXPECT_LE(shownFrames, kFramesInTwoSeconds + 1);
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, SlideInTwoSeconds, testing::Values(1920, 3840));

// 0.1 s on a 41-pixel screen: 6 frames of 41 steps. Step i ends a frame when
// (i + 1) x 6 / 41 differs from i x 6 / 41: i = 6, 13, 20, 27, 34 and 40. Each frame is the
// design's frame of that step: the slide moved in by a = i.
TEST(TransitionTime, AShortSlideShowsTheDesignsFramesOfLargerSteps) {
  EffectScreen screen({41, 31, kXrgb32, 1});
  SetTransitionTime(screen, 1);
  ASSERT_TRUE(screen.Wallpaper().SlidingFromLeft());
  const auto flips = screen.Flips();
  const int distances[] = {6, 13, 20, 27, 34, 40};
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + 6 + 1);
  for (int k = 0; k < 6; ++k) {
    const int a = distances[k];
    const std::string wrong = FirstMismatch(flips[screen.PrimingFlips() + k].front, [a](int x, int y) -> Pixel {
      return x < a ? NewPixel(41 - a + x, y) : OldPixel(x, y);
    });
    EXPECT_EQ(wrong, "") << "frame " << k << ", a = " << a;
  }
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

// The shutter's 39 frames of two refreshes last 1.3 s: at 2 s it keeps its pace; at 0.1 s
// (three frames) each flip shows the lines of thirteen of its frames.
TEST(TransitionTime, AShorterEffectKeepsItsPaceAndAFasterOneKeepsItsLines) {
  {
    EffectScreen screen({41, 31, kXrgb32, 1});
    SetTransitionTime(screen, kTwoSeconds);
    ASSERT_TRUE(screen.Wallpaper().VerticalShutter());
    EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips() + 39);
  }
  EffectScreen screen({41, 31, kXrgb32, 1});
  SetTransitionTime(screen, 1);
  ASSERT_TRUE(screen.Wallpaper().VerticalShutter());
  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + 3);
  // After the first flip the lines j = 1 .. 13 of every period of 40 columns are new.
  EXPECT_EQ(FirstMismatch(flips[screen.PrimingFlips()].front,
                          [](int x, int y) -> Pixel {
                            const int j = x % 40;
                            return j >= 1 && j <= 13 ? NewPixel(x, y) : OldPixel(x, y);
                          }),
            "");
  EXPECT_EQ(FirstMismatch(flips.back().front,
                          [](int x, int y) -> Pixel { return x % 40 != 0 ? NewPixel(x, y) : OldPixel(x, y); }),
            "");
}

// A fog that moves its band further between frames ends on the design's last frame: the band
// at its last place, the columns behind it new. Its frames count 1 ms each, so on a screen
// 2800 wide its 102 frames do not fit into 0.1 s: 6 frames (one a refresh) are shown.
TEST(TransitionTime, AFasterFogEndsOnTheDesignsLastFrame) {
  for (bool leftFog : {true, false}) {
    SCOPED_TRACE(leftFog ? "LeftFog" : "RightFog");
    auto run = [leftFog](DWORD tenths) {
      EffectScreen screen({2800, 4, kXrgb32, 1, false});
      SetTransitionTime(screen, tenths);
      EXPECT_TRUE(leftFog ? screen.Wallpaper().LeftFog() : screen.Wallpaper().RightFog());
      return screen.Front();
    };
    EXPECT_TRUE(run(1) == run(0));
  }
}

// The diagonals gathered into spans of a row under a transition time end on the same screen
// as at the design's pace, the pixels the design leaves out (the line through a corner) included.
TEST(TransitionTime, FasterDiagonalsEndOnTheDesignsLastScreen) {
  using Effect = bool (CWallpaper::*)();
  const Effect diagonals[] = {&CWallpaper::DiagonalTopLeft, &CWallpaper::DiagonalBottomRight,
                              &CWallpaper::DiagonalTopRight, &CWallpaper::DiagonalBottomLeft};
  for (const Effect effect : diagonals) {
    for (int format : {kXrgb32, kUyvy}) {
      SCOPED_TRACE(format);
      auto run = [effect, format](DWORD tenths) {
        EffectScreen screen({41, 31, format, 1, false});
        SetTransitionTime(screen, tenths);
        EXPECT_TRUE((screen.Wallpaper().*effect)());
        return screen.Front();
      };
      EXPECT_TRUE(run(1) == run(0));
    }
  }
}

}  // namespace
