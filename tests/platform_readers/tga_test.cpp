/*
 * Checks the TGA reader with files described by a TgaLayout, whose defaults give an uncompressed
 * 24-bit picture of one pixel. TgaFile writes the 18-byte header followed by the ID field, the
 * colour map and the pixels. ValidCases feeds both the pixel comparison and the damage test, and
 * the refusal test lists layouts that must fail for a given reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imaging/decoded_image.h"
#include "reader_test_support.h"

// Fixture layouts name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace readers_test {
namespace {

using platform::imaging::DecodeTga;

// Bits of the descriptor byte. With none set, rows run bottom to top and pixels left to right; the
// attribute bits decide whether the fourth byte of a pixel counts as alpha.
constexpr std::uint8_t kTopLeft = 0x20;
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kEightAttributeBits = 0x08;

// The cases name these fields in designated initialisers, so their order here must not change.
struct TgaLayout {
  Bytes id;
  std::uint8_t colourMapType = 0;
  std::uint8_t imageType = 2;
  std::uint16_t mapFirst = 0;
  // Written as stated rather than taken from the map's size, so that a case can promise more
  // entries than it supplies.
  std::uint16_t mapLength = 0;
  std::uint8_t mapEntryBits = 0;
  Bytes map;
  std::uint16_t width = 1;
  std::uint16_t height = 1;
  std::uint8_t pixelBits = 24;
  std::uint8_t descriptor = 0;
  Bytes pixels;
};

Bytes TgaFile(const TgaLayout& layout) {
  ByteWriter out;
  // The ID length is the one length taken from real data; it is a single byte, so an ID can have
  // at most 255 bytes.
  out.U8(static_cast<unsigned>(layout.id.size())).U8(layout.colourMapType).U8(layout.imageType);
  out.U16(layout.mapFirst).U16(layout.mapLength).U8(layout.mapEntryBits);
  out.U16(0).U16(0).U16(layout.width).U16(layout.height).U8(layout.pixelBits).U8(layout.descriptor);
  // bytes() refers to the local writer's storage, but the return type is a value, so the caller
  // gets a copy.
  return out.Append(layout.id).Append(layout.map).Append(layout.pixels).bytes();
}

struct TgaCase {
  std::string name;
  TgaLayout layout;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  bool hasAlpha = false;
};

std::vector<TgaCase> ValidCases() {
  // Pixels are stored as B, G, R.
  const Bytes red = {0, 0, 0xFF};
  // Pixels are listed as stored, the expected ones top row first, so without kTopLeft the rows
  // swap places. A packet byte holds its count less one, with the top bit marking a run: 0x83
  // repeats one pixel four times, and 0x01 is followed by two separate pixels. Colour-map indexes
  // count from mapFirst, so with origin 2 index 3 is the second entry, while 0 and 4 fall outside
  // and come out black. In the 5-5-5 case the bytes 0xE0, 0x83 form 0x83E0, pure green once the
  // top bit is dropped.
  return {
      {"24-bit, bottom-left origin",
       {.width = 2, .height = 2, .pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
       {kRed, kWhite, kBlue, kGreen}},
      {"top-left origin, ID field skipped",
       {.id = {'a', 'b', 'c'}, .height = 2, .descriptor = kTopLeft, .pixels = {0, 0, 0xFF, 0xFF, 0, 0}},
       {kRed, kBlue}},
      {"right to left", {.width = 2, .descriptor = kRightToLeft, .pixels = {0, 0, 0xFF, 0xFF, 0, 0}}, {kBlue, kRed}},
      {"32-bit with attribute bits carries alpha",
       {.width = 2, .pixelBits = 32, .descriptor = kEightAttributeBits,
        .pixels = {0, 0, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}},
       {0x80FF0000, kWhite}, true},
      {"32-bit without attribute bits is opaque", {.pixelBits = 32, .pixels = {0, 0, 0xFF, 0x80}}, {kRed}},
      {"32-bit alpha all zero is opaque",
       {.pixelBits = 32, .descriptor = kEightAttributeBits, .pixels = {0, 0, 0xFF, 0}}, {kRed}},
      {"16-bit 5-5-5, top bit ignored", {.width = 2, .pixelBits = 16, .pixels = {0x00, 0x7C, 0xE0, 0x83}},
       {kRed, kGreen}},
      {"15-bit", {.pixelBits = 15, .pixels = {0x1F, 0x00}}, {kBlue}},
      {"colour-mapped, 24-bit map with origin 2",
       {.colourMapType = 1, .imageType = 1, .mapFirst = 2, .mapLength = 2, .mapEntryBits = 24,
        .map = {0, 0, 0xFF, 0xFF, 0, 0}, .width = 4, .pixelBits = 8, .pixels = {2, 3, 0, 4}},
       {kRed, kBlue, kBlack, kBlack}},
      {"colour-mapped, 16-bit map entries",
       {.colourMapType = 1, .imageType = 1, .mapLength = 1, .mapEntryBits = 16, .map = {0xE0, 0x03},
        .pixelBits = 8, .pixels = {0}},
       {kGreen}},
      {"colour-mapped, 32-bit map entries with alpha",
       {.colourMapType = 1, .imageType = 1, .mapLength = 1, .mapEntryBits = 32, .map = {0, 0, 0xFF, 0x40},
        .pixelBits = 8, .descriptor = kEightAttributeBits, .pixels = {0}},
       {0x40FF0000}, true},
      {"grey", {.imageType = 3, .width = 2, .pixelBits = 8, .pixels = {0x00, 0x80}}, {kBlack, 0xFF808080}},
      {"unused colour map skipped",
       {.colourMapType = 1, .mapLength = 2, .mapEntryBits = 24, .map = {1, 2, 3, 4, 5, 6}, .pixels = red}, {kRed}},
      {"RLE true colour, packets running across rows",
       {.imageType = 10, .width = 3, .height = 2,
        .pixels = {0x83, 0, 0, 0xFF, 0x01, 0, 0xFF, 0, 0xFF, 0, 0}},
       {kRed, kGreen, kBlue, kRed, kRed, kRed}},
      {"RLE colour-mapped",
       {.colourMapType = 1, .imageType = 9, .mapLength = 2, .mapEntryBits = 24, .map = {0, 0, 0xFF, 0xFF, 0, 0},
        .width = 3, .pixelBits = 8, .pixels = {0x81, 0, 0x00, 1}},
       {kRed, kRed, kBlue}},
      {"RLE grey, a run past the picture is cut",
       {.imageType = 11, .width = 2, .height = 2, .pixelBits = 8, .pixels = {0x89, 0x40}},
       {0xFF404040, 0xFF404040, 0xFF404040, 0xFF404040}},
  };
}

TEST(TgaReader, DecodesEachVariantToKnownPixels) {
  for (const TgaCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = Decode(DecodeTga, TgaFile(c.layout));
    // Stops the whole test at the first failed decode, since the checks below would only compare
    // an empty picture.
    ASSERT_TRUE(result.decoded) << result.error;
    // The expected size is the layout's own, which is why TgaCase has no size fields.
    EXPECT_EQ(result.picture.width, c.layout.width);
    EXPECT_EQ(result.picture.height, c.layout.height);
    EXPECT_EQ(Argb(result.picture), c.pixels);
    EXPECT_EQ(result.picture.hasAlpha, c.hasAlpha);
  }
}

TEST(TgaReader, RefusesMalformedFiles) {
  struct Refusal {
    std::string name;
    TgaLayout layout;
    std::string reason;
  };
  // The truncated cases fall short at different points: ten map entries need 30 bytes and get 3,
  // four 24-bit pixels need 12 and get 9, and in the last case the packet byte 0x00 promises a
  // pixel that is not there. The run-length 10000 x 10000 file covers 128 pixels with its only
  // packet. ExpectRefused also limits the largest allocation to under 1 MiB, so these sizes must
  // be refused before the picture's memory is requested.
  const std::vector<Refusal> refusals = {
      {"no image data", {.imageType = 0}, "unsupported image type"},
      {"unknown type", {.imageType = 32}, "unsupported image type"},
      {"colour-mapped without a map", {.imageType = 1, .pixelBits = 8, .pixels = {0}}, "colour map missing"},
      {"colour map type 2", {.colourMapType = 2, .pixels = {0, 0, 0}}, "colour map type"},
      {"12-bit true colour", {.pixelBits = 12, .pixels = {0, 0}}, "pixel depth"},
      {"16-bit indexes",
       {.colourMapType = 1, .imageType = 1, .mapLength = 1, .mapEntryBits = 24, .map = {0, 0, 0}, .pixelBits = 16,
        .pixels = {0, 0}},
       "colour map depth"},
      {"zero width", {.width = 0, .pixels = {0, 0, 0}}, "size"},
      {"65535 x 65535", {.width = 65535, .height = 65535, .pixels = {0, 0, 0}}, "size"},
      {"10000 x 10000 with one pixel", {.width = 10000, .height = 10000, .pixels = {0, 0, 0}}, "truncated"},
      {"run-length 10000 x 10000 with one packet",
       {.imageType = 10, .width = 10000, .height = 10000, .pixels = {0xFF, 0, 0, 0}}, "truncated"},
      {"truncated colour map",
       {.colourMapType = 1, .imageType = 1, .mapLength = 10, .mapEntryBits = 24, .map = {0, 0, 0}, .pixelBits = 8},
       "truncated"},
      {"truncated pixels", {.width = 2, .height = 2, .pixels = Bytes(9)}, "truncated"},
      {"RLE data ends early", {.imageType = 10, .width = 2, .height = 2, .pixels = {0x81, 0, 0, 0xFF, 0x00}},
       "truncated"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ExpectRefused(DecodeTga, TgaFile(refusal.layout), refusal.reason);
  }
}

TEST(TgaReader, DamagedFilesFailCleanly) {
  for (const TgaCase& c : ValidCases()) {
    // Damage may still leave a readable file, for instance when only a colour byte changes, so
    // success is accepted if the picture's size and data agree.
    SCOPED_TRACE(c.name);
    ExpectCleanUnderDamage("tga", DecodeTga, TgaFile(c.layout));
  }
}

}  // namespace
}  // namespace readers_test
