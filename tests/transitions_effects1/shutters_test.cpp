// Shutters and intercross, read from the recorded flips of a small screen.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/effect_screen.h"
#include "tests/support/pixel_checks.h"

namespace {

using namespace effects_test;
using Effect = bool (CWallpaper::*)();
using Pixel = std::optional<std::uint32_t>;

// ---- Shutters ------------------------------------------------------------------------------

struct ShutterCase {
  const char* name;
  Effect effect;
  int width;
  int height;
  int period;
  bool columns;
};
void PrintTo(const ShutterCase& c, std::ostream* out) { *out << c.name; }

const ShutterCase kShutters[] = {
    {"VerticalShutter", &CWallpaper::VerticalShutter, 81, 12, 40, true},
    {"HorizontalShutter", &CWallpaper::HorizontalShutter, 12, 41, 20, false},
};

class Shutters : public testing::TestWithParam<ShutterCase> {};

TEST_P(Shutters, FrameJAddsTheJthLineOfEveryPeriodAndTheFirstLineIsLeftToThePresentation) {
  const ShutterCase& c = GetParam();
  EffectScreen screen({c.width, c.height, kXrgb32, 1});
  ASSERT_TRUE((screen.Wallpaper().*c.effect)());

  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + c.period - 1);
  for (int j = 1; j < c.period; ++j) {
    const std::string wrong = FirstMismatch(flips[screen.PrimingFlips() + j - 1].front, [&](int x, int y) -> Pixel {
      const int phase = (c.columns ? x : y) % c.period;
      return phase >= 1 && phase <= j ? NewPixel(x, y) : OldPixel(x, y);
    });
    ASSERT_EQ(wrong, "") << "frame " << j;
  }
  // Lines 0, period, 2 x period, ... still show the old picture.
  EXPECT_EQ(FirstMismatch(screen.Front(),
                          [&](int x, int y) -> Pixel {
                            return (c.columns ? x : y) % c.period == 0 ? OldPixel(x, y) : NewPixel(x, y);
                          }),
            "");
  screen.CompleteLikePresentation();
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(ColumnsAndRows, Shutters, testing::ValuesIn(kShutters),
                         [](const testing::TestParamInfo<ShutterCase>& info) { return std::string(info.param.name); });

// ---- Intercross --------------------------------------------------------------------------------

struct IntercrossCase {
  const char* name;
  Effect effect;
  int width;
  int height;
  std::vector<int> bounds;  // stripe boundaries on the screen; stripes past the last are empty
  bool bands;               // horizontal bands (sliding sideways), else columns (sliding up and down)
};
void PrintTo(const IntercrossCase& c, std::ostream* out) { *out << c.name; }

std::vector<int> EveryNth(int step, int count) {
  std::vector<int> bounds;
  for (int i = 0; i <= count; ++i) bounds.push_back(i * step);
  return bounds;
}

const IntercrossCase kIntercross[] = {
    // H = 36: twelve bands of 36/12 = 3 rows fill the screen; bands 12 and 13 are empty.
    {"HorizontalBandsOfThree", &CWallpaper::HorizontalIntercross, 40, 36, EveryNth(3, 12), true},
    // H = 30: 30/12 = 2.5, cut to 2 at every boundary; fourteen bands end at row 28.
    {"HorizontalBandsOfTwo", &CWallpaper::HorizontalIntercross, 40, 30, EveryNth(2, 14), true},
    // W = 40: 40/16 = 2.5, cut to 2; eighteen columns end at column 36.
    {"VerticalColumnsOfTwo", &CWallpaper::VerticalIntercross, 40, 30, EveryNth(2, 18), false},
};

class Intercross : public testing::TestWithParam<IntercrossCase> {};

TEST_P(Intercross, StripesSlideInOverThePlainDesktopColour) {
  const IntercrossCase& c = GetParam();
  EffectScreen screen({c.width, c.height, kXrgb32, 1});
  const std::uint32_t colour = screen.Wallpaper().DesktopColour();
  ASSERT_TRUE((screen.Wallpaper().*c.effect)());

  // a = 0, 10, 20, ... while a is less than the slide's length, then the final copy.
  const int length = c.bands ? c.width : c.height;
  const int frames = (length + 9) / 10;
  const auto flips = screen.Flips();
  ASSERT_EQ(static_cast<int>(flips.size()), screen.PrimingFlips() + frames + 1);

  // Priming and the first frame show only the desktop colour.
  for (int k = 0; k <= screen.PrimingFlips(); ++k) {
    EXPECT_EQ(FirstMismatch(flips[k].front, [&](int, int) -> Pixel { return colour; }), "") << "flip " << k;
  }
  // The frame at a = 20.
  const int a = 20;
  const std::string wrong = FirstMismatch(flips[screen.PrimingFlips() + 2].front, [&](int x, int y) -> Pixel {
    const int across = c.bands ? y : x;
    int stripe = -1;
    for (std::size_t i = 0; i + 1 < c.bounds.size(); ++i) {
      if (across >= c.bounds[i] && across < c.bounds[i + 1]) stripe = static_cast<int>(i);
    }
    if (stripe < 0) return colour;  // beyond the last stripe
    if (c.bands) {
      if (stripe % 2 == 0) return x < a ? NewPixel(c.width - a + x, y) : colour;
      return x >= c.width - a ? NewPixel(x - (c.width - a), y) : colour;
    }
    if (stripe % 2 == 0) return y < a ? NewPixel(x, c.height - a + y) : colour;
    return y >= c.height - a ? NewPixel(x, y - (c.height - a)) : colour;
  });
  EXPECT_EQ(wrong, "");
  EXPECT_TRUE(flips.back().front == screen.NewPicture());
}

INSTANTIATE_TEST_SUITE_P(BandsAndColumns, Intercross, testing::ValuesIn(kIntercross),
                         [](const testing::TestParamInfo<IntercrossCase>& info) { return std::string(info.param.name); });

TEST(Intercross, AStopStillEndsWithTheWholeNewPicture) {
  EffectScreen screen({40, 30, kXrgb32, 1});
  screen.RequestStopAtFlip(screen.PrimingFlips() + 2);
  EXPECT_TRUE(screen.Wallpaper().HorizontalIntercross());
  EXPECT_EQ(static_cast<int>(screen.Flips().size()), screen.PrimingFlips() + 2 + 1);
  EXPECT_TRUE(screen.Front() == screen.NewPicture());
}

}  // namespace
