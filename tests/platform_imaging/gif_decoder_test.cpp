/*
 * Encodes small GIFs in memory, decodes them with DecodeGif and compares pixels, covering
 * interlacing, transparency, frames placed off the screen's origin and damaged files. Cases that
 * should decode go through DecodeOrFail; the failing ones call the decoder directly, because they
 * also check the error text and the memory used.
 */
#include <gtest/gtest.h>

#include "imaging_test_support.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodeGif;

DecodedImage DecodeOrFail(const Bytes& bytes) {
  DecodedImage image;
  std::string error;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
  // returns a value; after a failure the tests go on with whatever image holds.
  EXPECT_TRUE(DecodeGif(bytes.data(), bytes.size(), image, error)) << error;
  return image;
}

TEST(GifDecoder, FirstFrameOfPlainAndInterlacedFiles) {
  // 19 rows do not divide by 8, so the four interlace passes carry 3, 2, 5 and 9 rows.
  const RgbaPicture picture = Quadrants(13, 19);
  for (bool interlaced : {false, true}) {
    // Two frames: the second (inverted colours) must not show.
    const DecodedImage image = DecodeOrFail(EncodeGif(picture, {.interlaced = interlaced, .frames = 2}));
    EXPECT_TRUE(SamePixels(image, picture, 0)) << (interlaced ? "interlaced" : "plain");
    EXPECT_FALSE(image.hasAlpha);
  }
}

TEST(GifDecoder, TransparentColourAndUncoveredScreenAreClear) {
  const RgbaPicture picture = Quadrants(8, 8);  // palette: red 0, green 1, blue 2, white 3
  const DecodedImage image =
      DecodeOrFail(EncodeGif(picture, {.screenWidth = 12, .screenHeight = 10, .left = 2, .top = 1, .transparentIndex = 1}));
  ASSERT_EQ(image.width, 12);
  ASSERT_EQ(image.height, 10);
  EXPECT_TRUE(image.hasAlpha);
  EXPECT_EQ(PixelOf(image, 0, 0).a, 0) << "outside the frame";
  EXPECT_EQ(PixelOf(image, 11, 9).a, 0) << "outside the frame";
  EXPECT_EQ(PixelOf(image, 2, 1), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(PixelOf(image, 2 + 7, 1).a, 0) << "green is the transparent colour";
  EXPECT_EQ(PixelOf(image, 2 + 7, 1 + 7), (Colour{255, 255, 255, 255}));
}

TEST(GifDecoder, FrameReachingBeyondTheScreenIsClipped) {
  const RgbaPicture picture = Quadrants(8, 8);
  // Screen pixel 5,5 is the last red one of the frame; being off by one in both directions would
  // show white.
  const DecodedImage image = DecodeOrFail(EncodeGif(picture, {.screenWidth = 6, .screenHeight = 6, .left = 2, .top = 2}));
  ASSERT_EQ(image.width, 6);
  EXPECT_EQ(PixelOf(image, 5, 5), (Colour{255, 0, 0, 255})) << "frame pixel 3,3";
}

TEST(GifDecoder, TruncatedCorruptAndOversizedFilesFail) {
  const Bytes good = EncodeGif(SmoothPicture(20, 20));
  Bytes oversized = good;
  // Bytes 6 to 9 are the screen's width and height, low byte first.
  oversized[6] = oversized[7] = oversized[8] = oversized[9] = 0xFF;  // 65535 x 65535 screen
  Bytes noFrame = Truncated(good, 13 + 3 * 256);
  noFrame.push_back(0x3B);  // the trailer right after the colour map
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"cut pixels", Truncated(good, good.size() - 30)},
      {"cut colour map", Truncated(good, 40)},
      {"screen only", Truncated(good, 13)},
      {"no frame", noFrame},
      {"oversized screen", oversized},
  };
  // The peak never falls, so the difference is growth caused by these cases; 65535 x 65535 pixels
  // at 4 bytes would be about 16 GiB.
  const long before = PeakResidentKib();
  for (const auto& [what, bytes] : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeGif(bytes.data(), bytes.size(), image, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  EXPECT_LT(PeakResidentKib() - before, 32 * 1024);
}

}  // namespace
}  // namespace imaging_test
