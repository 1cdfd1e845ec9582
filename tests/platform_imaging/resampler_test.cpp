/*
 * Checks the scaling of B, G, R, A pictures: averaging over the covered area when shrinking and
 * blending neighbours when enlarging. Small cases are compared with values worked out by hand,
 * larger ones with a slow double-precision average. The remaining tests use ResampleBgra as its
 * own reference: a window must equal the same part of the whole result, and a ResamplingSink fed
 * row by row must give the same bytes as a single call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imaging_test_support.h"
#include "platform/imaging/resampler.h"

namespace imaging_test {
namespace {

using platform::imaging::BgraView;
using platform::imaging::ResampleBgra;
using platform::imaging::ResampleWindow;

// A B, G, R, A picture of one row of blue values (other channels fixed).
std::vector<std::uint8_t> BlueRow(const std::vector<int>& values) {
  std::vector<std::uint8_t> bgra;
  // The fixed channels have different values, so a mix-up of channels shows in the result.
  for (int v : values) bgra.insert(bgra.end(), {static_cast<std::uint8_t>(v), 7, 200, 255});
  return bgra;
}

std::vector<std::uint8_t> Resampled(const std::vector<std::uint8_t>& bgra, int width, int height, int targetWidth,
                                    int targetHeight) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(targetWidth) * targetHeight * 4);
  ResampleBgra(BgraView{bgra.data(), width, height, width * 4L}, targetWidth, targetHeight,
               ResampleWindow{0, 0, targetWidth, targetHeight}, out.data(), targetWidth * 4L);
  return out;
}

std::vector<int> Blues(const std::vector<std::uint8_t>& bgra) {
  std::vector<int> blues;
  for (std::size_t i = 0; i < bgra.size(); i += 4) blues.push_back(bgra[i]);
  return blues;
}

TEST(Resampler, OneRowCasesGiveKnownValues) {
  struct Case {
    const char* what;
    std::vector<int> source;
    int targetWidth;
    std::vector<int> expected;
  };
  // Doubling puts the target centres at -0.25, 0.25, 0.75 and 1.25 in source pixels; the outer two
  // clamp to the edge, the inner two give 63.75 and 191.25. With 4 to 3, a target pixel covers 4/3
  // source pixels: the first is (0 + 60/3) / (4/3) = 15, the second (40 + 80) / (4/3) = 90. The
  // last halved pair averages 0.5, which rounds up to 1.
  const std::vector<Case> cases = {
      {"same size", {3, 99, 250}, 3, {3, 99, 250}},
      {"bilinear doubling, edges repeat", {0, 255}, 4, {0, 64, 191, 255}},
      {"area of three", {0, 90, 255}, 1, {115}},
      {"area of four thirds", {0, 60, 120, 240}, 3, {15, 90, 210}},
      {"halving averages pairs", {10, 20, 200, 100, 0, 1}, 3, {15, 150, 1}},
  };
  for (const Case& c : cases) {
    const auto out = Resampled(BlueRow(c.source), static_cast<int>(c.source.size()), 1, c.targetWidth, 1);
    EXPECT_EQ(Blues(out), c.expected) << c.what;
    for (std::size_t i = 0; i < out.size(); i += 4) {
      EXPECT_EQ(out[i + 1], 7) << c.what;
      EXPECT_EQ(out[i + 2], 200) << c.what;
      EXPECT_EQ(out[i + 3], 255) << c.what;
    }
  }
}

TEST(Resampler, TwoDimensionsAverageTheCoveredArea) {
  // 2 x 2 -> 1 x 1: the mean of four pixels in every channel.
  const std::vector<std::uint8_t> square = {0, 0, 0, 0, 100, 40, 8, 255, 200, 80, 16, 255, 60, 0, 255, 255};
  // Blue is 360 / 4 = 90, red 279 / 4 = 69.75 and alpha 765 / 4 = 191.25, rounded to nearest.
  // Colour is not weighted by alpha: the transparent first pixel counts in full, otherwise blue
  // would be 360 / 3 = 120.
  EXPECT_EQ(Resampled(square, 2, 2, 1, 1), (std::vector<std::uint8_t>{90, 30, 70, 191}));
}

TEST(Resampler, UniformPicturesStayUniformAtAnyScale) {
  // Shrinking, enlarging and one side unchanged: wherever the weights of a target pixel do not add
  // up to one, the flat colour drifts.
  const int sizes[][4] = {{97, 61, 3, 2}, {3, 2, 97, 61}, {640, 480, 1, 1}, {7, 5, 7, 33}, {1, 1, 50, 3}, {301, 7, 150, 3}};
  for (const auto& s : sizes) {
    std::vector<std::uint8_t> bgra;
    for (int i = 0; i < s[0] * s[1]; ++i) bgra.insert(bgra.end(), {13, 200, 255, 128});
    const auto out = Resampled(bgra, s[0], s[1], s[2], s[3]);
    for (std::size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ((std::vector<int>{out[i], out[i + 1], out[i + 2], out[i + 3]}), (std::vector<int>{13, 200, 255, 128}))
          << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3] << " pixel " << i / 4;
    }
  }
}

std::vector<std::uint8_t> Noisy(int width, int height) {
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t state = 12345;
  for (auto& byte : bgra) {
    // A fixed seed and wrapping unsigned arithmetic give the same bytes on every run. Bits 23 to
    // 30 are used because the low bits of such a generator repeat quickly.
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 23);
  }
  return bgra;
}

TEST(Resampler, AWindowIsExactlyThatPartOfTheWholeResult) {
  const int width = 53, height = 41;
  const auto source = Noisy(width, height);
  for (auto [targetWidth, targetHeight] : {std::pair{20, 17}, std::pair{130, 90}}) {
    const auto whole = Resampled(source, width, height, targetWidth, targetHeight);
    // The last window ends exactly at the bottom right corner, where the source edge comes into
    // play.
    for (ResampleWindow window : {ResampleWindow{0, 0, 5, 3}, ResampleWindow{7, 4, 9, 11},
                                  ResampleWindow{targetWidth - 6, targetHeight - 5, 6, 5}}) {
      std::vector<std::uint8_t> part(static_cast<std::size_t>(window.width) * window.height * 4);
      ResampleBgra(BgraView{source.data(), width, height, width * 4L}, targetWidth, targetHeight, window, part.data(),
                   window.width * 4L);
      for (int y = 0; y < window.height; ++y) {
        for (int x = 0; x < window.width * 4; ++x) {
          // x counts bytes, not pixels, so only the window's own offset is multiplied by 4: window
          // 7,4 in a target 20 wide starts at byte (4 * 20 + 7) * 4 = 348.
          ASSERT_EQ(part[y * window.width * 4 + x], whole[((window.y + y) * targetWidth + window.x) * 4 + x])
              << targetWidth << "x" << targetHeight << " window at " << window.x << "," << window.y;
        }
      }
    }
  }
}

TEST(Resampler, RowsArrivingOneByOneGiveTheSameResult) {
  const int width = 61, height = 47;
  const auto source = Noisy(width, height);
  struct Case {
    int targetWidth, targetHeight;
    ResampleWindow window;
  };
  for (Case c : {Case{20, 9, {0, 0, 20, 9}}, Case{20, 9, {3, 2, 10, 5}}, Case{150, 120, {0, 0, 150, 120}},
                 Case{150, 120, {140, 100, 10, 20}}, Case{61, 47, {0, 0, 61, 47}}, Case{7, 200, {0, 0, 7, 200}},
                 Case{1, 1, {0, 0, 1, 1}}}) {
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(c.window.width) * c.window.height * 4);
    ResampleBgra(BgraView{source.data(), width, height, width * 4L}, c.targetWidth, c.targetHeight, c.window,
                 whole.data(), c.window.width * 4L);
    // Filled with a marker value, so that pixels the sink leaves unwritten do not pass for black.
    std::vector<std::uint8_t> streamed(whole.size(), 0xEE);
    platform::imaging::ResamplingSink sink(c.targetWidth, c.targetHeight, c.window, streamed.data(),
                                           c.window.width * 4L);
    ASSERT_TRUE(sink.Begin(width, height, true));
    EXPECT_FALSE(sink.Complete());
    for (int y = 0; y < height; ++y) {
      // The caller fills the buffer from NextRow before RowDone hands the row over, once per
      // source row and from the top down.
      std::memcpy(sink.NextRow(), &source[static_cast<std::size_t>(y) * width * 4], width * 4);
      sink.RowDone();
    }
    EXPECT_TRUE(sink.Complete());
    EXPECT_EQ(streamed, whole) << c.targetWidth << "x" << c.targetHeight << " window " << c.window.x << ","
                               << c.window.y;
  }
  // 5 + 6 = 11 reaches past the target side of 10, so Begin must refuse; no row follows, and the
  // null output is not needed.
  platform::imaging::ResamplingSink outside(10, 10, ResampleWindow{5, 5, 6, 6}, nullptr, 24);
  EXPECT_FALSE(outside.Begin(width, height, false)) << "a window reaching past the target";
}

// The exact area average, in double precision.
double ReferenceAreaAverage(const std::vector<std::uint8_t>& bgra, int width, int height, int targetWidth,
                            int targetHeight, int x, int y, int channel) {
  const double sx = static_cast<double>(width) / targetWidth, sy = static_cast<double>(height) / targetHeight;
  double sum = 0, area = 0;
  for (int j = static_cast<int>(y * sy); j < std::min(height, static_cast<int>(std::ceil((y + 1) * sy))); ++j) {
    // The part of source row j inside the target pixel, as w is for columns. At 370 to 100 a step
    // is 3.7, so target column 1 spans 3.7 to 7.4: column 3 weighs 0.3, columns 4 to 6 weigh 1 and
    // column 7 weighs 0.4.
    const double h = std::min(j + 1.0, (y + 1) * sy) - std::max<double>(j, y * sy);
    for (int i = static_cast<int>(x * sx); i < std::min(width, static_cast<int>(std::ceil((x + 1) * sx))); ++i) {
      const double w = std::min(i + 1.0, (x + 1) * sx) - std::max<double>(i, x * sx);
      sum += w * h * bgra[(static_cast<std::size_t>(j) * width + i) * 4 + channel];
      area += w * h;
    }
  }
  return sum / area;
}

TEST(Resampler, StrongReductionsMatchTheExactAreaAverage) {
  const int width = 370, height = 250, targetWidth = 100, targetHeight = 67;
  const auto source = Noisy(width, height);
  const auto out = Resampled(source, width, height, targetWidth, targetHeight);
  double worst = 0;
  for (int y = 0; y < targetHeight; ++y)
    for (int x = 0; x < targetWidth; ++x)
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(out[(y * targetWidth + x) * 4 + c] -
                                         ReferenceAreaAverage(source, width, height, targetWidth, targetHeight, x, y, c)));
  // Rounding to whole bytes alone accounts for up to 0.5 of this; the rest is room for the
  // resampler's own precision.
  EXPECT_LE(worst, 1.0);
}

}  // namespace
}  // namespace imaging_test
