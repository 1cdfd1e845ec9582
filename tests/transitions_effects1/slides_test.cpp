// Slides, moves, pulls and screen doors, read from the recorded flips of a small screen.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/effect_screen.h"
#include "tests/support/pixel_checks.h"

namespace {

using namespace effects_test;
using Effect = bool (CWallpaper::*)();
using Pixel = std::optional<std::uint32_t>;

// ---- Slides: frame k shows the new picture moved in by a ----------------------------------

struct SlideCase {
  const char* name;
  Effect effect;
  // Counts the frames before the final copy; the copy's own flip is added by the test.
  int (*frameCount)(int w, int h);
  // Gives a for frame k, with k counted from 1. For the slides from the left and top, a is how far
  // the new picture has come in; for those from the right and bottom it is the screen column or
  // row where the new picture begins, so it falls as k grows.
  int (*distance)(int k, int w, int h);
  std::uint32_t (*pixel)(int x, int y, int a, int w, int h);
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in its
// messages, instead of dumping the bytes of the struct.
void PrintTo(const SlideCase& c, std::ostream* out) { *out << c.name; }

// No slide reaches the whole picture by its frames alone. With w = 41 the last frame from the left
// has a = 40: columns 0 to 39 show new columns 1 to 40 and column 40 is still old. From the right
// it has a = 1: column 0 is still old and new column 40 has not appeared. The final copy closes
// that gap of one line.
const SlideCase kSlides[] = {
    {"SlidingFromLeft", &CWallpaper::SlidingFromLeft, [](int w, int) { return w - 1; },
     [](int k, int, int) { return k; },
     [](int x, int y, int a, int w, int) { return x < a ? NewPixel(w - a + x, y) : OldPixel(x, y); }},
    {"SlidingFromRight", &CWallpaper::SlidingFromRight, [](int w, int) { return w - 1; },
     [](int k, int w, int) { return w - k; },
     [](int x, int y, int a, int, int) { return x >= a ? NewPixel(x - a, y) : OldPixel(x, y); }},
    {"SlidingFromTop", &CWallpaper::SlidingFromTop, [](int, int h) { return h - 1; },
     [](int k, int, int) { return k; },
     [](int x, int y, int a, int, int h) { return y < a ? NewPixel(x, h - a + y) : OldPixel(x, y); }},
    {"SlidingFromBottom", &CWallpaper::SlidingFromBottom, [](int, int h) { return h - 1; },
     [](int k, int, int h) { return h - k; },
     [](int x, int y, int a, int, int) { return y >= a ? NewPixel(x, y - a) : OldPixel(x, y); }},
};

class Slides : public testing::TestWithParam<SlideCase> {};

TEST_P(Slides, EveryFrameShowsTheNewPictureMovedInByItsDistanceThenTheWholePicture) {
  const SlideCase& c = GetParam();
  // A longer chain hands a buffer back after more flips, holding an older frame. The expected
  // pixels are the same for both lengths, so a frame may not depend on what its buffer showed
  // before.
  for (int backBuffers : {1, 2}) {
    SCOPED_TRACE(backBuffers);
    EffectScreen screen({41, 31, kXrgb32, backBuffers});
    const int w = 41, h = 31;
    ASSERT_TRUE((screen.Wallpaper().*c.effect)());

    const auto flips = screen.Flips();
    const int frames = c.frameCount(w, h);
    ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + frames + 1);
    for (int k = 1; k <= frames; ++k) {
      const int a = c.distance(k, w, h);
      // Frame 1 comes directly after the priming flips, and flips are indexed from 0, hence the -
      // 1.
      const std::string wrong = FirstMismatch(flips[screen.PrimingFlips() + k - 1].front,
                                              [&](int x, int y) -> Pixel { return c.pixel(x, y, a, w, h); });
      ASSERT_EQ(wrong, "") << "frame " << k << ", a = " << a;
    }
    EXPECT_TRUE(flips.back().front == screen.NewPicture());
  }
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FourSides, Slides, testing::ValuesIn(kSlides),
                         [](const testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

TEST(Slides, SlidingFromRightRunsOnADriverWithoutFlipIntervals) {
  // Its frames flip like the other slides, at the next refresh, waiting for a pending flip.
  EffectScreen screen({12, 8, kXrgb32, 1, true, false});
  EXPECT_TRUE(screen.Wallpaper().SlidingFromRight());
  // A width of 12 gives 12 - 1 = 11 frames, then the final copy.
  EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips() + 11 + 1);
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

// ---- Pulls and moves --------------------------------------------------------------------------

struct PushCase {
  const char* name;
  Effect pull;
  Effect move;
  // A pull's frame at distance a: the old picture moved by exactly a.
  std::uint32_t (*pulled)(int x, int y, int a, int w, int h);
  // A move's frame at a = 3 on a chain of two buffers: that buffer also took the frame at
  // a = 1, so the old picture has moved by 4 and the 1-pixel strip of that frame remains.
  std::uint32_t (*movedAtThree)(int x, int y, int w, int h);
};
void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

const PushCase kPushes[] = {
    {"Left", &CWallpaper::PullLeft, &CWallpaper::MoveLeft,
     [](int x, int y, int a, int w, int) { return x < w - a ? OldPixel(x + a, y) : NewPixel(x - (w - a), y); },
     [](int x, int y, int w, int) {
       // With w = 41, the frame at a = 1 put new column 0 at column 40. The shift by 3 carries it
       // to column 37 = w - 4, and the fresh strip fills columns 38 to 40 with new columns 0 to 2.
       // New column 0 therefore shows twice.
       return x < w - 4 ? OldPixel(x + 4, y) : x == w - 4 ? NewPixel(0, y) : NewPixel(x - (w - 3), y);
     }},
    {"Right", &CWallpaper::PullRight, &CWallpaper::MoveRight,
     [](int x, int y, int a, int w, int) { return x >= a ? OldPixel(x - a, y) : NewPixel(w - a + x, y); },
     [](int x, int y, int w, int) {
       // The mirror case: new column w - 1, put at column 0 by the frame at a = 1, is carried to
       // column 3, and columns 0 to 2 take the last three new columns.
       return x >= 4 ? OldPixel(x - 4, y) : x == 3 ? NewPixel(w - 1, y) : NewPixel(w - 3 + x, y);
     }},
    {"Up", &CWallpaper::PullUp, &CWallpaper::MoveUp,
     [](int x, int y, int a, int, int h) { return y < h - a ? OldPixel(x, y + a) : NewPixel(x, y - (h - a)); },
     [](int x, int y, int, int h) {
       // With h = 31, new row 0 has been carried from row 30 to row 27 = h - 4, above the fresh
       // strip in rows 28 to 30.
       return y < h - 4 ? OldPixel(x, y + 4) : y == h - 4 ? NewPixel(x, 0) : NewPixel(x, y - (h - 3));
     }},
    {"Down", &CWallpaper::PullDown, &CWallpaper::MoveDown,
     [](int x, int y, int a, int, int h) { return y >= a ? OldPixel(x, y - a) : NewPixel(x, h - a + y); },
     [](int x, int y, int, int h) {
       // New row h - 1 has been carried from row 0 to row 3, below the fresh strip in rows 0 to 2.
       return y >= 4 ? OldPixel(x, y - 4) : y == 3 ? NewPixel(x, h - 1) : NewPixel(x, h - 3 + y);
     }},
};

class Pushes : public testing::TestWithParam<PushCase> {};

TEST_P(Pushes, PullMovesTheOldPictureByExactlyTheDistance) {
  const PushCase& c = GetParam();
  EffectScreen screen({41, 31, kXrgb32, 1});
  const int w = 41, h = 31;
  ASSERT_TRUE((screen.Wallpaper().*c.pull)());

  const auto flips = screen.Flips();
  // The axis is taken from the case name, so a sideways case under another name would be checked
  // against the height.
  const bool horizontal = std::string(c.name) == "Left" || std::string(c.name) == "Right";
  const int frames = horizontal ? w : h;
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + frames);  // no final copy
  // The frame at a = 0 counts too and shows the old picture unmoved. The last one, a = 40 on a
  // width of 41, still has one old column.
  for (int a = 0; a < frames; ++a) {
    const std::string wrong = FirstMismatch(flips[screen.PrimingFlips() + a].front,
                                            [&](int x, int y) -> Pixel { return c.pulled(x, y, a, w, h); });
    ASSERT_EQ(wrong, "") << "a = " << a;
  }
}

// A move shifts what its buffer already holds, so distances add up per buffer. With two buffers in
// turn, one takes frames 0 and 2 and the other frames 1 and 3. Frame 2 therefore stands at 0 + 2 =
// 2 and frame 3 at 1 + 3 = 4.
TEST_P(Pushes, MoveShiftsEachBufferByTheSumOfItsFrames) {
  const PushCase& c = GetParam();
  EffectScreen screen({41, 31, kXrgb32, 1});
  const int w = 41, h = 31;
  ASSERT_TRUE((screen.Wallpaper().*c.move)());

  const auto flips = screen.Flips();
  const int first = screen.PrimingFlips();
  // The buffer of frame 2 took only frame 0 before (distance 0): it looks like the pull.
  EXPECT_EQ(FirstMismatch(flips[first + 2].front, [&](int x, int y) -> Pixel { return c.pulled(x, y, 2, w, h); }),
            "");
  EXPECT_EQ(FirstMismatch(flips[first + 3].front, [&](int x, int y) -> Pixel { return c.movedAtThree(x, y, w, h); }),
            "");
  EXPECT_FALSE(flips.back().front == screen.NewPicture());  // the presentation routine completes it
}

INSTANTIATE_TEST_SUITE_P(FourDirections, Pushes, testing::ValuesIn(kPushes),
                         [](const testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

// ---- Screen doors --------------------------------------------------------------------------------

TEST(ScreenDoors, CloseScreenBringsBothHalvesInAndLeavesTheCentreColumnToTheFinalCopy) {
  EffectScreen screen({41, 31, kXrgb32, 1});
  // The left half is columns 0 to m - 1 = 19 and the right half starts at d = 21. Column 20
  // belongs to neither.
  const int w = 41, m = 20, d = 21;
  ASSERT_TRUE(screen.Wallpaper().CloseScreen());

  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + m + 1);
  for (int a = 0; a < m; ++a) {
    const std::string wrong =
        FirstMismatch(flips[screen.PrimingFlips() + a].front, [&](int x, int y) -> Pixel {
          // Each half enters with its inner edge leading: column a - 1 shows new column 19, and
          // column w - a shows new column 21. In the last frame, a = 19, columns 19 to 21 are
          // still old.
          if (x < a) return NewPixel(m - a + x, y);
          if (x >= w - a) return NewPixel(d + x - (w - a), y);
          return OldPixel(x, y);
        });
    ASSERT_EQ(wrong, "") << "a = " << a;
  }
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

TEST(ScreenDoors, OpenScreenMovesTheOldHalvesOutAndUncoversTheMiddle) {
  EffectScreen screen({41, 31, kXrgb32, 1});
  const int m = 20, d = 21;
  ASSERT_TRUE(screen.Wallpaper().OpenScreen());

  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + m);  // no final copy
  for (int a = 0; a < m; ++a) {
    const std::string wrong =
        FirstMismatch(flips[screen.PrimingFlips() + a].front, [&](int x, int y) -> Pixel {
          // At a = 5, columns 0 to 14 show old columns 5 to 19, columns 15 to 24 are new in place,
          // and columns 26 to 40 show old columns 21 to 35. Column 25 gets no expected pixel.
          if (x < m - a) return OldPixel(x + a, y);
          if (x >= d + a) return OldPixel(x - a, y);
          if (x >= m - a && x < m + a) return NewPixel(x, y);
          return std::nullopt;  // column m + a keeps the previous frame
        });
    ASSERT_EQ(wrong, "") << "a = " << a;
  }
}

TEST(ScreenDoors, WithoutVideoMemoryForTheOldPictureNothingIsDrawn) {
  EffectScreen screen({41, 31, kXrgb32, 1});
  const Snapshot before = screen.Front();
  screen.ExhaustVideoMemory();

  EXPECT_FALSE(screen.Wallpaper().OpenScreen());
  // OpenScreen gives up before priming the chain, so not even a priming flip is recorded. The flip
  // count after the pull below relies on this, as both effects run on the same screen.
  EXPECT_TRUE(screen.Events().empty());

  // A pull primes the chain first, then gives up without drawing a frame.
  EXPECT_FALSE(screen.Wallpaper().PullLeft());
  EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips());
  // The priming flips leave the picture on screen as it was.
  EXPECT_TRUE(screen.Front() == before);
}

// ---- Aborts ------------------------------------------------------------------------------------

struct AbortCase {
  const char* name;
  Effect effect;
  bool completesPicture;  // the effect's own final copy runs after a stop
};
void PrintTo(const AbortCase& c, std::ostream* out) { *out << c.name; }

const AbortCase kAborts[] = {
    {"SlidingFromLeft", &CWallpaper::SlidingFromLeft, true},
    {"SlidingFromBottom", &CWallpaper::SlidingFromBottom, true},
    {"CloseScreen", &CWallpaper::CloseScreen, true},
    {"MoveLeft", &CWallpaper::MoveLeft, false},
    {"MoveRight", &CWallpaper::MoveRight, false},
    {"PullUp", &CWallpaper::PullUp, false},
    {"OpenScreen", &CWallpaper::OpenScreen, false},
};

class Aborts : public testing::TestWithParam<AbortCase> {};

TEST_P(Aborts, AStopEndsTheEffectAtThatFrame) {
  const AbortCase& c = GetParam();
  EffectScreen screen({41, 31, kXrgb32, 1});
  // The stop comes at the third flip after priming, well before any of these effects would end by
  // itself.
  const int stopFlip = screen.PrimingFlips() + 3;
  screen.RequestStopAtFlip(stopFlip);

  // A stopped effect still answers true; false is the answer when it cannot draw, as in the video
  // memory test above.
  EXPECT_TRUE((screen.Wallpaper().*c.effect)());
  const int expectedFlips = stopFlip + (c.completesPicture ? 1 : 0);
  EXPECT_EQ(static_cast<int>(screen.Flips().size()), expectedFlips);
  // This checks both ways: effects without a final copy must not show the whole new picture after
  // a stop.
  EXPECT_EQ(screen.Front() == screen.NewPicture(), c.completesPicture);
}

INSTANTIATE_TEST_SUITE_P(SlidesMovesPullsDoors, Aborts, testing::ValuesIn(kAborts),
                         [](const testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

// ---- Frame counts at steps 1 and 2 -----------------------------------------------------------

struct FrameCountCase {
  const char* name;
  Effect effect;
  int flipsAtStepOne;  // after priming, final flip included, on 40 x 30
  int flipsAtStepTwo;
};
void PrintTo(const FrameCountCase& c, std::ostream* out) { *out << c.name; }

// Step two does not always halve exactly: 39 frames become 19 from the left but 20 from the right,
// and 29 become 15. The shutters keep their period less one (40 - 1, 20 - 1), and the intercrosses
// advance by 10 in both formats: a = 0, 10, 20, 30 on a width of 40, and 0, 10, 20 on a height of
// 30.
const FrameCountCase kFrameCounts[] = {
    {"SlidingFromLeft", &CWallpaper::SlidingFromLeft, 39 + 1, 19 + 1},
    {"SlidingFromRight", &CWallpaper::SlidingFromRight, 39 + 1, 20 + 1},
    {"SlidingFromTop", &CWallpaper::SlidingFromTop, 29 + 1, 15 + 1},
    {"SlidingFromBottom", &CWallpaper::SlidingFromBottom, 29 + 1, 15 + 1},
    {"MoveLeft", &CWallpaper::MoveLeft, 40, 20},
    {"MoveDown", &CWallpaper::MoveDown, 30, 15},
    {"PullRight", &CWallpaper::PullRight, 40, 20},
    {"PullUp", &CWallpaper::PullUp, 30, 15},
    {"CloseScreen", &CWallpaper::CloseScreen, 20 + 1, 10 + 1},
    {"OpenScreen", &CWallpaper::OpenScreen, 20, 10},
    {"VerticalShutter", &CWallpaper::VerticalShutter, 39, 39},
    {"HorizontalShutter", &CWallpaper::HorizontalShutter, 19, 19},
    {"HorizontalIntercross", &CWallpaper::HorizontalIntercross, 4 + 1, 4 + 1},
    {"VerticalIntercross", &CWallpaper::VerticalIntercross, 3 + 1, 3 + 1},
    {"VerticalLine", &CWallpaper::VerticalLine, 0, 0},
};

class FrameCounts : public testing::TestWithParam<FrameCountCase> {};

TEST_P(FrameCounts, TheYuvStepOfTwoHalvesTheSlidingLoops) {
  const FrameCountCase& c = GetParam();
  // UYVY stores pixels in pairs that share their colour samples, and it is the format expected to
  // run at step two.
  for (int format : {kXrgb32, kUyvy}) {
    SCOPED_TRACE(format);
    EffectScreen screen({40, 30, format, 1, false});
    EXPECT_TRUE((screen.Wallpaper().*c.effect)());
    // An expected count of zero means the effect does not flip at all, priming included, so there
    // is nothing to subtract.
    const int priming = c.flipsAtStepOne == 0 ? 0 : screen.PrimingFlips();
    EXPECT_EQ(static_cast<int>(screen.Flips().size()) - priming,
              format == kXrgb32 ? c.flipsAtStepOne : c.flipsAtStepTwo);
  }
}

INSTANTIATE_TEST_SUITE_P(FlipEffects, FrameCounts, testing::ValuesIn(kFrameCounts),
                         [](const testing::TestParamInfo<FrameCountCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
