/*
 * Compresses synthetic pictures with EncodeJpeg and checks full decoding, reduced decoding, the
 * choice of a reduction and the header reader. Since JPEG is lossy, colours are compared within a
 * small tolerance, on flat quadrants whose expected values are known. The failure tests start from
 * a good file and cut it or overwrite single header fields, located by their marker bytes. They
 * expect a refusal, in most cases with a check of the error text, the empty picture or the peak
 * memory.
 */
#include <gtest/gtest.h>

#include "imaging_test_support.h"
#include "platform/imaging/jpeg_decoder.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodeJpeg;
using platform::imaging::DecodeJpegReduced;

// The name ends up in the generated test's name, so it must be unique and made of letters and
// digits.
struct JpegCase {
  const char* name;
  JpegOptions options;
  int margin = 0;  // pixels next to the quadrants' borders left out (subsampled colour bleeds)
};

class JpegVariants : public ::testing::TestWithParam<JpegCase> {};

// Quadrants aligned to 16-pixel blocks survive compression almost exactly.
TEST_P(JpegVariants, DecodeToTheEncodedColours) {
  const RgbaPicture picture = Quadrants(32, 32);
  const Bytes bytes = EncodeJpeg(picture, GetParam().options);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg(bytes.data(), bytes.size(), image, error)) << error;
  EXPECT_FALSE(image.hasAlpha);
  RgbaPicture expected = picture;
  if (GetParam().options.grey) {
    // A grey file decodes to three equal channels, and the expected level is the source's red: a
    // red or white pixel becomes 255, a green or blue one 0.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) expected.At(x, y)[1] = expected.At(x, y)[2] = expected.At(x, y)[0];
  }
  ASSERT_EQ(image.width, 32);
  ASSERT_EQ(image.height, 32);
  const int margin = GetParam().margin;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The borders lie between pixels 15 and 16. The tests on x and x + 1 together leave out the
      // same number of pixels on both sides: a margin of 2 skips columns 14 to 17, while 13 and 18
      // are still compared. A margin of 0 skips nothing.
      if (std::abs(x - 16) < margin || std::abs(y - 16) < margin || std::abs(x + 1 - 16) < margin ||
          std::abs(y + 1 - 16) < margin) {
        continue;
      }
      // Quantisation and the colour conversion may shift a channel slightly, hence 6 levels of
      // tolerance. Alpha is compared as well and must be near 255.
      EXPECT_TRUE(Near(PixelOf(image, x, y), PixelOf(expected, x, y), 6))
          << x << "," << y << ": " << ToString(PixelOf(image, x, y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegVariants,
                         ::testing::Values(JpegCase{"Baseline444", {}},
                                           JpegCase{"Subsampled420", {.subsample = true}, 2},
                                           JpegCase{"Progressive", {.progressive = true}},
                                           JpegCase{"Grey", {.grey = true}},
                                           JpegCase{"AdobeCmyk", {.cmyk = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, ReducedDecodesRoundSidesUpAndKeepTheContent) {
  const RgbaPicture picture = Quadrants(100, 60);
  const Bytes bytes = EncodeJpeg(picture);
  struct Case {
    int reduction, width, height;
  };
  // Uneven sides round up: at 1/8, 100 / 8 = 12.5 gives 13 and 60 / 8 = 7.5 gives 8.
  for (Case c : {Case{1, 100, 60}, Case{2, 50, 30}, Case{4, 25, 15}, Case{8, 13, 8}}) {
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeJpegReduced(bytes.data(), bytes.size(), c.reduction, image, error)) << error;
    EXPECT_EQ(image.width, c.width) << "1/" << c.reduction;
    EXPECT_EQ(image.height, c.height) << "1/" << c.reduction;
    // Both probes stay clear of the borders even at 1/8. There (1, 1) covers source pixels 8 to 15
    // each way, inside the red quadrant, and (11, 6) covers 88 to 95 by 48 to 55, inside the white
    // one.
    EXPECT_TRUE(Near(PixelOf(image, 1, 1), Colour{255, 0, 0, 255}, 8)) << "1/" << c.reduction;
    EXPECT_TRUE(Near(PixelOf(image, c.width - 2, c.height - 2), Colour{255, 255, 255, 255}, 8)) << "1/" << c.reduction;
  }
  DecodedImage image;
  std::string error;
  // Reductions are powers of two up to 8; another number must be refused, not rounded to a
  // neighbour.
  EXPECT_FALSE(DecodeJpegReduced(bytes.data(), bytes.size(), 3, image, error));
}

TEST(JpegDecoder, ChoosesTheLargestReductionThatLeavesRoomToAverage) {
  using platform::imaging::ChooseJpegReduction;
  struct Case {
    int width, height, targetWidth, targetHeight, reduction;
  };
  // A reduction that hits the target exactly is accepted, and one that falls below it is not: 6000
  // / 8 = 750 serves a target of 750 but not 751. In between, the result must exceed the target by
  // some margin. These rows place that margin above 1.07 times, which is refused, and at no more
  // than 1.5 times, which is accepted. A target larger than the picture gives 1.
  for (Case c : {Case{6000, 4000, 1620, 1080, 2},  // 3000 x 2000: 1.85 times the target
                 Case{6000, 4000, 750, 500, 8},    // exactly the target
                 Case{6000, 4000, 751, 500, 4},
                 Case{1001, 1001, 126, 126, 8},  // 1/8 of 1001 rounds up to 126
                 Case{1000, 1000, 126, 126, 4},
                 Case{640, 480, 150, 112, 2},   // 1/4 would be only 1.07 times the target
                 Case{640, 480, 600, 450, 1},   // 1/2 likewise
                 Case{640, 480, 213, 160, 2},   // 1/2 is 1.5 times the target
                 Case{200, 150, 200, 150, 1}, Case{200, 150, 400, 300, 1}}) {
    EXPECT_EQ(ChooseJpegReduction(c.width, c.height, c.targetWidth, c.targetHeight), c.reduction)
        << c.width << "x" << c.height << " for " << c.targetWidth << "x" << c.targetHeight;
  }
}

TEST(JpegDecoder, HeaderReportsTheFullSizeAndRejectsTruncatedFiles) {
  const Bytes bytes = EncodeJpeg(SmoothPicture(64, 48));
  platform::imaging::JpegInfo info;
  std::string error;
  ASSERT_TRUE(platform::imaging::ReadJpegInfo(bytes.data(), bytes.size(), info, error)) << error;
  EXPECT_EQ(info.width, 64);
  EXPECT_EQ(info.height, 48);
  // Cut inside the compressed data, just before the end marker, and inside the header.
  for (std::size_t size : {bytes.size() / 2, bytes.size() - 2, std::size_t{40}}) {
    const Bytes cut = Truncated(bytes, size);
    EXPECT_FALSE(platform::imaging::ReadJpegInfo(cut.data(), cut.size(), info, error)) << size;
    DecodedImage image;
    EXPECT_FALSE(DecodeJpeg(cut.data(), cut.size(), image, error)) << size;
    EXPECT_TRUE(image.bgra.empty());
  }
}

// SOF0 of a JPEG written by libjpeg: FF C0, length, precision, height, width.
std::size_t FrameHeaderOffset(const Bytes& bytes) {
  // The search starts behind the two-byte start marker, and its bound keeps the height and width
  // fields inside the buffer. C0 marks a baseline frame and C2 a progressive one, which the caller
  // below needs. A result of 0 means not found.
  for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) return i;
  }
  return 0;
}

TEST(JpegDecoder, OversizedHeaderFailsBeforeAllocating) {
  // Progressive is the demanding case: libjpeg buffers the coefficients of the whole picture for
  // it, so the size must be refused before decompression starts.
  Bytes bytes = EncodeJpeg(Quadrants(16, 16), {.progressive = true});
  const std::size_t sof = FrameHeaderOffset(bytes);
  ASSERT_NE(sof, 0u);
  // 65000 x 65000: far over the pixel limit, under libjpeg's own side limit.
  for (std::size_t at : {sof + 5, sof + 7}) {
    bytes[at] = 0xFD;
    bytes[at + 1] = 0xE8;
  }
  const long before = PeakResidentKib();
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodeJpeg(bytes.data(), bytes.size(), image, error));
  EXPECT_EQ(error, "picture too large");
  platform::imaging::JpegInfo info;
  EXPECT_FALSE(platform::imaging::ReadJpegInfo(bytes.data(), bytes.size(), info, error));
  // Measured after both calls, so neither the decoder nor the header reader may have allocated for
  // the claimed size.
  EXPECT_LT(PeakResidentKib() - before, 32 * 1024);
}

TEST(JpegDecoder, CorruptStreamsFailWithAReason) {
  const Bytes good = EncodeJpeg(Quadrants(16, 16));
  Bytes badTable = good;
  // The first quantisation table segment: FF DB, then declare a precision/index byte of 0x1F.
  for (std::size_t i = 2; i + 4 < badTable.size(); ++i) {
    if (badTable[i] == 0xFF && badTable[i + 1] == 0xDB) {
      // Two length bytes follow the marker, so the precision and index byte is at i + 4. In 0x1F
      // the low half names table 15, while JPEG has tables 0 to 3.
      badTable[i + 4] = 0x1F;
      break;
    }
  }
  // This has a valid start marker, but FF 00 follows where a segment marker belongs.
  const Bytes notJpeg = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
  for (const Bytes* bytes : std::initializer_list<const Bytes*>{&badTable, &notJpeg}) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeJpeg(bytes->data(), bytes->size(), image, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace imaging_test
