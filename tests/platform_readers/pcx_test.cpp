/*
 * Checks the PCX reader with files described field by field. Each case holds a PcxLayout, which
 * PcxFile turns into bytes just before decoding, so a case states only what differs from a
 * one-pixel, 8-bit, single-plane picture. The valid cases are compared pixel by pixel and then
 * reused for the damage test, while the malformed ones must each be refused for the stated reason.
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

using platform::imaging::DecodePcx;

// The cases use designated initialisers, which must follow the order of declaration, so moving a
// field here breaks them. The window's corners are inclusive: xMin 5 and xMax 14 make 10 pixels.
struct PcxLayout {
  std::uint8_t manufacturer = 0x0A;
  std::uint8_t version = 5;
  std::uint8_t encoding = 1;
  std::uint8_t bitsPerPixel = 8;
  std::uint16_t xMin = 0;
  std::uint16_t yMin = 0;
  std::uint16_t xMax = 0;
  std::uint16_t yMax = 0;
  std::vector<std::uint32_t> headerPalette;  // up to 16 entries, 0xRRGGBB
  std::uint8_t planes = 1;
  std::uint16_t bytesPerLine = 2;
  // Goes into the file as it stands, so a case does its own run-length encoding.
  Bytes data;
  std::vector<std::uint32_t> endPalette;  // written after the 0x0C marker when not empty
};

void WriteRgb(ByteWriter& out, std::uint32_t colour) {
  out.U8((colour >> 16) & 0xFF).U8((colour >> 8) & 0xFF).U8(colour & 0xFF);
}

Bytes PcxFile(const PcxLayout& layout) {
  ByteWriter out;
  out.U8(layout.manufacturer).U8(layout.version).U8(layout.encoding).U8(layout.bitsPerPixel);
  out.U16(layout.xMin).U16(layout.yMin).U16(layout.xMax).U16(layout.yMax).U16(72).U16(72);
  // All 16 slots are written, with black for the missing ones, because the fields after the
  // palette have fixed positions.
  for (std::size_t i = 0; i < 16; ++i) WriteRgb(out, i < layout.headerPalette.size() ? layout.headerPalette[i] : 0);
  out.U8(0).U8(layout.planes).U16(layout.bytesPerLine).U16(1);
  // The fields so far take 70 bytes; 58 zeros bring the header to its fixed 128, where the line
  // data begins.
  out.Zeros(128 - out.size());
  out.Append(layout.data);
  if (!layout.endPalette.empty()) {
    out.U8(0x0C);
    // The palette always fills 256 entries, so marker and palette together are the last 769 bytes
    // of the file.
    for (std::size_t i = 0; i < 256; ++i) WriteRgb(out, i < layout.endPalette.size() ? layout.endPalette[i] : 0);
  }
  return out.bytes();
}

std::vector<std::uint32_t> GreyRamp16() {
  std::vector<std::uint32_t> palette;
  // Entry i repeats the digit i in every channel, so 5 gives 0x555555 and a wrongly assembled
  // index shows up in the colour.
  for (std::uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x111111);
  return palette;
}

struct PcxCase {
  std::string name;
  PcxLayout layout;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

std::vector<PcxCase> ValidCases() {
  const std::uint32_t W = kWhite;
  const std::uint32_t B = kBlack;
  // A byte with its top two bits set is a run count for the byte after it: 0xC3, 1 stands for
  // three ones. A literal such as 0xC0 therefore has to be written as a run of one, 0xC1, 0xC0. In
  // the four-plane case the first plane supplies the lowest bit of the index, so the first pixel
  // has bits 1, 0, 1, 0 and index 5.
  return {
      {"1-bit with a window from x 5, literals and runs",
       {.bitsPerPixel = 1, .xMin = 5, .xMax = 14, .yMax = 1, .data = {0xAA, 0xC1, 0xC0, 0xC2, 0xFF}},
       10, 2, {W, B, W, B, W, B, W, B, W, W, W, W, W, W, W, W, W, W, W, W}},
      {"16 colours packed in 4 bits",
       {.bitsPerPixel = 4, .xMax = 2, .headerPalette = {0, 0xFF0000, 0x00FF00, 0x0000FF}, .data = {0x12, 0x30}},
       3, 1, {kRed, kGreen, kBlue}},
      {"16 colours in four planes with the header palette",
       {.bitsPerPixel = 1, .xMax = 2, .headerPalette = GreyRamp16(), .planes = 4,
        .data = {0xA0, 0, 0x60, 0, 0xA0, 0, 0x60, 0}},
       3, 1, {0xFF555555, 0xFFAAAAAA, kWhite}},
      {"256 colours from the end palette, a run across lines",
       {.xMax = 1, .yMax = 1, .data = {0xC3, 1, 2}, .endPalette = {0, 0xFF0000, 0x0000FF}}, 2, 2,
       {kRed, kRed, kRed, kBlue}},
      {"256 colours without an end palette are grey",
       {.xMax = 1, .yMax = 1, .data = {0xC3, 1, 2}}, 2, 2, {0xFF010101, 0xFF010101, 0xFF010101, 0xFF020202}},
      {"24 bits in three planes, lines padded",
       {.xMax = 2, .planes = 3, .bytesPerLine = 4,
        .data = {0xC1, 0xFF, 0, 0, 0, 0, 0xC1, 0xFF, 0, 0, 0, 0, 0xC1, 0xFF, 0}},
       3, 1, {kRed, kGreen, kBlue}},
      {"uncompressed lines", {.encoding = 0, .xMax = 1, .data = {0xFF, 0x10}}, 2, 1, {kWhite, 0xFF101010}},
  };
}

TEST(PcxReader, DecodesEachVariantToKnownPixels) {
  for (const PcxCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = Decode(DecodePcx, PcxFile(c.layout));
    ASSERT_TRUE(result.decoded) << result.error;
    EXPECT_EQ(result.picture.width, c.width);
    EXPECT_EQ(result.picture.height, c.height);
    EXPECT_EQ(Argb(result.picture), c.pixels);
    // No PCX case carries transparency, so PcxCase has no field for it.
    EXPECT_FALSE(result.picture.hasAlpha);
  }
}

TEST(PcxReader, RefusesMalformedFiles) {
  struct Refusal {
    std::string name;
    PcxLayout layout;
    std::string reason;
  };
  // Twenty 1-bit pixels need three bytes a line, one more than the default two. The 65536-wide
  // case also has a line one byte too short, yet must be refused for its size. In the last case,
  // 0xFF, 0 yields only 63 of the 100 million bytes needed.
  const std::vector<Refusal> refusals = {
      {"wrong manufacturer byte", {.manufacturer = 0x0B, .data = {0}}, "not a PCX"},
      {"version 7", {.version = 7, .data = {0}}, "version"},
      {"four colours in two planes", {.bitsPerPixel = 1, .planes = 2, .data = {0}}, "unsupported"},
      {"bytes per line too small", {.bitsPerPixel = 1, .xMax = 19, .data = {0, 0}}, "bytes per line"},
      {"window ends before it starts", {.xMin = 4, .xMax = 3, .data = {0}}, "window"},
      {"truncated lines", {.xMax = 1, .yMax = 3, .data = {1, 2, 3}}, "truncated"},
      {"65536 x 65536", {.xMax = 65535, .yMax = 65535, .bytesPerLine = 65535, .data = {0}}, "size"},
      {"10000 x 10000 with one run",
       {.xMax = 9999, .yMax = 9999, .bytesPerLine = 10000, .data = {0xFF, 0}}, "truncated"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ExpectRefused(DecodePcx, PcxFile(refusal.layout), refusal.reason);
  }
}

TEST(PcxReader, DamagedFilesFailCleanly) {
  for (const PcxCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    ExpectCleanUnderDamage("pcx", DecodePcx, PcxFile(c.layout));
  }
}

}  // namespace
}  // namespace readers_test
