#include <gtest/gtest.h>

#include <zlib.h>

#include "imaging_test_support.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodePng;

struct PngCase {
  const char* name;
  PngOptions options;
  bool expectAlpha;
};

// What a picture looks like after a round trip through a PNG of the given kind.
RgbaPicture AsStored(RgbaPicture picture, const PngOptions& options) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t* p = picture.At(x, y);
      if (options.kind == PngKind::Grey || options.kind == PngKind::GreyAlpha) {
        std::uint8_t grey = p[0];
        if (options.bitDepth < 8) {
          const int levels = (1 << options.bitDepth) - 1;
          grey = static_cast<std::uint8_t>((grey >> (8 - options.bitDepth)) * 255 / levels);
        }
        p[0] = p[1] = p[2] = grey;
      }
      const bool keepsAlpha = options.kind == PngKind::Rgba || options.kind == PngKind::GreyAlpha ||
                              (options.kind == PngKind::Palette && options.paletteAlpha);
      if (!keepsAlpha) p[3] = 255;
    }
  }
  return picture;
}

class PngVariants : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngVariants, DecodeExactly) {
  const PngCase& c = GetParam();
  // Few colours, so palette and low-depth pictures can hold them all.
  RgbaPicture picture = c.options.kind == PngKind::Palette || c.options.bitDepth < 8 ? Quadrants(9, 7)
                                                                                     : TranslucentPicture(9, 7);
  if (c.options.kind == PngKind::Palette && c.options.paletteAlpha) picture.At(0, 0)[3] = 0;
  const Bytes bytes = EncodePng(picture, c.options);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), image, error)) << error;
  EXPECT_TRUE(SamePixels(image, AsStored(picture, c.options), 0));
  EXPECT_EQ(image.hasAlpha, c.expectAlpha);
}

INSTANTIATE_TEST_SUITE_P(
    Png, PngVariants,
    ::testing::Values(PngCase{"Rgb8", {}, false}, PngCase{"Rgba8", {.kind = PngKind::Rgba}, true},
                      PngCase{"Rgba16", {.kind = PngKind::Rgba, .bitDepth = 16}, true},
                      PngCase{"Grey1", {.kind = PngKind::Grey, .bitDepth = 1}, false},
                      PngCase{"Grey16", {.kind = PngKind::Grey, .bitDepth = 16}, false},
                      PngCase{"GreyAlpha", {.kind = PngKind::GreyAlpha}, true},
                      PngCase{"Palette4", {.kind = PngKind::Palette, .bitDepth = 4}, false},
                      PngCase{"PaletteWithAlpha", {.kind = PngKind::Palette, .paletteAlpha = true}, true},
                      PngCase{"Interlaced", {.kind = PngKind::Rgba, .interlaced = true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngDecoder, TruncatedAndCorruptFilesFail) {
  const Bytes good = EncodePng(SmoothPicture(40, 30));
  Bytes badCrc = good;
  badCrc[29] ^= 0xFF;  // the IHDR chunk's checksum
  Bytes badData = good;
  badData[good.size() - 20] ^= 0x55;  // inside the compressed pixels
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"header only", Truncated(good, 33)},
      {"half the data", Truncated(good, good.size() / 2)},
      {"no end chunk but cut data", Truncated(good, good.size() - 16)},
      {"header checksum", badCrc},
      {"compressed data", badData},
      {"signature only", Truncated(good, 8)},
  };
  for (const auto& [what, bytes] : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), image, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_TRUE(image.bgra.empty()) << what;
  }
}

// libpng formats chunk errors in a buffer of its own frame, which is gone once the error has
// left the library: the reason must have been copied by then.
TEST(PngDecoder, ChunkErrorsKeepTheirReason) {
  const Bytes good = EncodePng(Quadrants(4, 4));
  Bytes badCrc = good;
  badCrc[29] ^= 0xFF;
  // Image data where the header chunk belongs.
  Bytes dataFirst(good.begin(), good.begin() + 8);
  const Bytes idat = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x4B, 0x2B, 0x0C, 0x52};
  dataFirst.insert(dataFirst.end(), idat.begin(), idat.end());
  dataFirst.insert(dataFirst.end(), good.end() - 12, good.end());
  for (auto [bytes, reason] : {std::pair{badCrc, "bad PNG header: IHDR: CRC error"},
                               std::pair{dataFirst, "bad PNG header: IDAT: Missing IHDR before IDAT"}}) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), image, error));
    EXPECT_EQ(error, reason);
  }
}

// Rewrites the IHDR size and its checksum, so only the size is wrong.
Bytes WithHeaderSize(Bytes bytes, std::uint32_t width, std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  put(16, width);
  put(20, height);
  put(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17)));
  return bytes;
}

TEST(PngDecoder, OversizedHeaderFailsBeforeAllocating) {
  const Bytes good = EncodePng(Quadrants(8, 8));
  const long before = PeakResidentKib();
  // Over the pixel limit but under the side limit; and over the side limit.
  for (auto [width, height] : {std::pair{15000u, 10001u}, std::pair{100000u, 100000u}}) {
    const Bytes bytes = WithHeaderSize(good, width, height);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), image, error)) << width << "x" << height;
  }
  EXPECT_LT(PeakResidentKib() - before, 32 * 1024);
}

}  // namespace
}  // namespace imaging_test
