/*
 * Decodes small bitmaps built byte by byte and compares each with pixels worked out by hand.
 * ValidCases supplies the layouts; BmpFile turns a layout into file bytes, which are decoded in
 * one test and serve as the starting point for damage in another. A third test builds malformed
 * files and names the reason expected for each. Expected pixels are listed top row first, whereas
 * the stored rows run bottom-up unless the height is negative.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "platform/imaging/decoded_image.h"
#include "reader_test_support.h"

// Fixture layouts name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace readers_test {
namespace {

using platform::imaging::DecodeBmp;

// Values of the header's compression field; 0, the fixture's default, means plain pixels.
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

// Palette colours as 0xRRGGBB. Their channels differ in most entries, so swapped red and blue
// would show.
constexpr std::uint32_t kP0 = 0x112233;
constexpr std::uint32_t kP1 = 0xAABBCC;
constexpr std::uint32_t kP2 = 0x445566;
constexpr std::uint32_t kP3 = 0x778899;
constexpr std::uint32_t kP4 = 0x00AA00;
constexpr std::uint32_t kP5 = 0x0000AA;

constexpr std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000 | rgb; }

// One layout and the picture it must decode to. The height here is that of the decoded picture, so
// it is positive even where the layout's is negative.
struct BmpCase {
  std::string name;
  BitmapLayout layout;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  bool hasAlpha = false;
};

std::vector<BmpCase> ValidCases() {
  std::vector<BmpCase> cases;
  // Bits are read from the highest down. The first stored row, 101, is the bottom one, and 011 is
  // the top; each takes 4 bytes although 3 bits would fit in one.
  cases.push_back({"1-bit rows padded to four bytes",
                   {.width = 3, .height = 2, .bitCount = 1, .palette = {kP0, kP1},
                    .pixels = {0b10100000, 0, 0, 0, 0b01100000, 0, 0, 0}},
                   3, 2, {Opaque(kP0), Opaque(kP1), Opaque(kP1), Opaque(kP1), Opaque(kP0), Opaque(kP1)}});
  // The high half of a byte is the left pixel: 0x12, 0x30 gives indexes 1, 2, 3 and an unused
  // half.
  cases.push_back({"4-bit",
                   {.width = 3, .bitCount = 4, .colorsUsed = 4, .palette = {kP0, kP1, kP2, kP3},
                    .pixels = {0x12, 0x30, 0, 0}},
                   3, 1, {Opaque(kP1), Opaque(kP2), Opaque(kP3)}});
  cases.push_back({"8-bit short palette, indexes past it black",
                   {.width = 3, .bitCount = 8, .colorsUsed = 2, .palette = {kP0, kP1}, .pixels = {0, 1, 5, 0}},
                   3, 1, {Opaque(kP0), Opaque(kP1), kBlack}});
  // Two pixels take 6 bytes, padded to 8. Blue and green are stored first and so form the bottom
  // row.
  cases.push_back({"24-bit bottom-up",
                   {.width = 2, .height = 2,
                    .pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
                   2, 2, {kRed, kWhite, kBlue, kGreen}});
  // A negative height means that the first stored row is the top one.
  cases.push_back({"24-bit top-down", {.height = -2, .pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}}, 1, 2,
                   {kRed, kBlue}});
  // Two rows of 4 bytes would need 8; the file has 7, and only padding is missing, so it must
  // still decode.
  cases.push_back({"24-bit last row without its padding", {.height = 2, .pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0}},
                   1, 2, {kBlue, kRed}});
  cases.push_back({"16-bit 5-5-5", {.width = 2, .bitCount = 16, .pixels = {0x00, 0x7C, 0xE0, 0x03}}, 2, 1,
                   {kRed, kGreen}});
  // The middle pixel is 0x0400, whose green field is 32 out of 63. Scaled to 8 bits that is 130,
  // or 0x82; a plain shift by two would give 128.
  cases.push_back({"16-bit 5-6-5 bit fields scaled to 8 bits",
                   {.width = 3, .bitCount = 16, .compression = kBiBitfields, .masks = {0xF800, 0x07E0, 0x001F},
                    .pixels = {0x00, 0xF8, 0x00, 0x04, 0x1F, 0x00, 0, 0}},
                   3, 1, {kRed, 0xFF008200, kBlue}});
  cases.push_back({"32-bit plain: a zero fourth byte is not alpha",
                   {.width = 2, .bitCount = 32, .pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}}, 2, 1, {kRed, kBlue}});
  cases.push_back({"32-bit V5 with alpha mask",
                   {.headerSize = 124, .width = 2, .bitCount = 32, .compression = kBiBitfields,
                    .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                    .pixels = {0, 0, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
                   2, 1, {0x80FF0000, kWhite}, true});
  // Compression is 0, so the colours keep their usual places and only the alpha mask matters; the
  // zero colour masks must not turn the pixel black.
  cases.push_back({"32-bit V4 plain with alpha mask",
                   {.headerSize = 108, .bitCount = 32, .masks = {0, 0, 0, 0xFF000000}, .pixels = {0, 0xFF, 0, 0x40}},
                   1, 1, {0x4000FF00}, true});
  // Taken literally, zero alpha everywhere would make the picture invisible, so it is shown opaque
  // and hasAlpha stays false.
  cases.push_back({"32-bit alpha mask with every alpha zero is opaque",
                   {.headerSize = 124, .width = 2, .bitCount = 32, .compression = kBiBitfields,
                    .masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, .pixels = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}},
                   2, 1, {kRed, kBlue}});
  // The second pixel is 0x20000000: its red field is 512 out of 1023, which becomes 128, or 0x80.
  cases.push_back({"32-bit ten-bit masks scaled to 8 bits",
                   {.width = 2, .bitCount = 32, .compression = kBiBitfields,
                    .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                    .pixels = {0xFF, 0xFF, 0xFF, 0x3F, 0x00, 0x00, 0x00, 0x20}},
                   2, 1, {kWhite, 0xFF800000}});
  cases.push_back({"core header 8-bit with 3-byte palette entries",
                   {.headerSize = 12, .width = 2, .bitCount = 8, .palette = {kP0, kP1}, .pixels = {1, 0, 0, 0}},
                   2, 1, {Opaque(kP1), Opaque(kP0)}});
  // Sixteen bytes reach just past the bit count, so the header has no compression or colour count.
  // Palette entries still take 4 bytes, unlike those after a 12-byte header.
  cases.push_back({"short 16-byte header, 8-bit",
                   {.headerSize = 16, .width = 2, .bitCount = 8, .palette = {kP0, kP1}, .pixels = {1, 0, 0, 0}}, 2,
                   1, {Opaque(kP1), Opaque(kP0)}});
  cases.push_back({"core header 24-bit", {.headerSize = 12, .pixels = {0, 0xFF, 0, 0}}, 1, 1, {kGreen}});
  cases.push_back({"zero pixel offset: pixels follow the palette",
                   {.bitCount = 8, .colorsUsed = 2, .palette = {kP0, kP1}, .pixels = {1, 0, 0, 0}, .pixelOffset = 0},
                   1, 1, {Opaque(kP1)}});
  // Bottom row: two of colour 1, a delta of one to the right, then a run of five of colour 2 of
  // which only the last column fits. Middle row: an absolute run of three, padded to an even
  // length. The top row is never reached, and skipped pixels stay black.
  cases.push_back({"RLE8 with delta, end of line, clipping and end of bitmap",
                   {.width = 4, .height = 3, .bitCount = 8, .compression = kBiRle8, .colorsUsed = 4,
                    .palette = {kP0, kP1, kP2, kP3},
                    .pixels = {2, 1, 0, 2, 1, 0, 5, 2, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0, 1}},
                   4, 3,
                   {kBlack, kBlack, kBlack, kBlack, Opaque(kP3), Opaque(kP3), Opaque(kP3), kBlack, Opaque(kP1),
                    Opaque(kP1), kBlack, Opaque(kP2)}});
  // A run alternates the two halves of its byte, so 3, 0x12 gives 1, 2, 1. Absolute runs are
  // padded to an even number of bytes: three pixels take 2, five take 3 and one of padding. The
  // stream stops after the last line without an end-of-bitmap mark.
  cases.push_back({"RLE4 runs and absolute runs, ending with the last line",
                   {.width = 6, .height = 2, .bitCount = 4, .compression = kBiRle4, .colorsUsed = 6,
                    .palette = {kP0, kP1, kP2, kP3, kP4, kP5},
                    .pixels = {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 0}},
                   6, 2,
                   {Opaque(kP1), Opaque(kP2), Opaque(kP3), Opaque(kP4), Opaque(kP5), kBlack, Opaque(kP1),
                    Opaque(kP2), Opaque(kP1), Opaque(kP3), Opaque(kP4), Opaque(kP5)}});
  return cases;
}

TEST(BmpReader, DecodesEachVariantToKnownPixels) {
  for (const BmpCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = Decode(DecodeBmp, BmpFile(c.layout));
    ASSERT_TRUE(result.decoded) << result.error;
    EXPECT_EQ(result.picture.width, c.width);
    EXPECT_EQ(result.picture.height, c.height);
    EXPECT_EQ(Argb(result.picture), c.pixels);
    EXPECT_EQ(result.picture.hasAlpha, c.hasAlpha);
  }
}

TEST(BmpReader, RefusesMalformedFiles) {
  struct Refusal {
    std::string name;
    Bytes file;
    std::string reason;
  };
  Bytes wrongMagic = BmpFile({.pixels = {0, 0, 0, 0}});
  wrongMagic[1] = 'X';
  // Each file breaks one rule. The 10000 x 10000 one has an acceptable size but would need 300 MB
  // of pixels and brings 4 bytes, so it must fail as truncated, while 100000 x 100000 already
  // fails on its size.
  const std::vector<Refusal> refusals = {
      {"wrong magic", wrongMagic, "not a bitmap"},
      {"header size 8", BmpFile({.headerSize = 8}), "unsupported bitmap header"},
      {"embedded JPEG", BmpFile({.compression = 4, .pixels = {0, 0, 0, 0}}), "unsupported"},
      {"2-bit pixels", BmpFile({.bitCount = 2, .pixels = {0, 0, 0, 0}}), "unsupported"},
      {"RLE8 on 24-bit pixels", BmpFile({.compression = kBiRle8, .pixels = {0, 1}}), "unsupported"},
      {"mask with gaps",
       BmpFile({.bitCount = 16, .compression = kBiBitfields, .masks = {0xF00F, 0x0F00, 0x00F0}, .pixels = {0, 0, 0, 0}}),
       "gaps"},
      {"zero width", BmpFile({.width = 0, .pixels = {0, 0, 0, 0}}), "size"},
      {"negative width", BmpFile({.width = -1, .pixels = {0, 0, 0, 0}}), "size"},
      {"truncated pixels", BmpFile({.width = 2, .height = 2, .pixels = Bytes(10)}), "truncated"},
      {"RLE stream stops before the last row",
       BmpFile({.width = 2, .height = 2, .bitCount = 8, .compression = kBiRle8, .pixels = {2, 1, 0, 0}}), "truncated"},
      {"pixel offset past the end", BmpFile({.pixels = {0, 0, 0, 0}, .pixelOffset = 5000}), "outside"},
      {"100000 x 100000", BmpFile({.width = 100000, .height = 100000, .pixels = {0, 0, 0, 0}}), "size"},
      {"10000 x 10000 with four bytes of pixels", BmpFile({.width = 10000, .height = 10000, .pixels = {0, 0, 0, 0}}),
       "truncated"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ExpectRefused(DecodeBmp, refusal.file, refusal.reason);
  }
}

// Starts from every valid variant, so that damage reaches the palette, mask and run-length paths
// as well as plain pixels.
TEST(BmpReader, DamagedFilesFailCleanly) {
  for (const BmpCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    ExpectCleanUnderDamage("bmp", DecodeBmp, BmpFile(c.layout));
  }
}

}  // namespace
}  // namespace readers_test
