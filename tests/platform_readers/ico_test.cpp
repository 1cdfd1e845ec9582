/*
 * Checks the icon reader against files assembled in memory. IcoFile puts a directory in front of
 * images made by IconBitmap, PngImage or BitmapBody, and ValidCases pairs such files with the
 * pixels they must decode to. One test compares those pixels, another expects broken files to be
 * refused for a given reason, and the last damages the valid files and accepts either a consistent
 * picture or a proper failure.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "bitmap_fixture.h"
#include "platform/imaging/decoded_image.h"
#include "reader_test_support.h"

// Fixture layouts name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace readers_test {
namespace {

using platform::imaging::DecodeIco;

// One directory entry and its image. The stated size and depth are independent of what the image
// holds, which lets a case claim 256 x 256 over a 1 x 1 bitmap.
struct IconEntry {
  std::uint8_t width = 1;  // as the directory states it: 0 stands for 256
  std::uint8_t height = 1;
  std::uint16_t bitCount = 24;
  Bytes image;
};

Bytes IcoFile(const std::vector<IconEntry>& entries, std::uint16_t type = 1, std::uint16_t reserved = 0) {
  ByteWriter out;
  out.U16(reserved).U16(type).U16(static_cast<unsigned>(entries.size()));
  // The first image follows the 6-byte header and 16 bytes for each entry, so with two entries it
  // starts at 38.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& entry : entries) {
    out.U8(entry.width).U8(entry.height).U8(0).U8(0).U16(1).U16(entry.bitCount);
    out.U32(static_cast<std::uint32_t>(entry.image.size())).U32(offset);
    // Images lie end to end, so these offsets hold only while the loop below appends the images in
    // the same order.
    offset += static_cast<std::uint32_t>(entry.image.size());
  }
  for (const IconEntry& entry : entries) out.Append(entry.image);
  return out.bytes();
}

// An icon bitmap: the header's height covers the colour rows and the AND mask rows.
Bytes IconBitmap(std::int32_t width, std::int32_t height, std::uint16_t bitCount, const Bytes& colourRows,
                 const Bytes& maskRows, const std::vector<std::uint32_t>& palette = {}) {
  // The caller passes both sets of rows already padded to four bytes, bottom row first.
  Bytes pixels = colourRows;
  pixels.insert(pixels.end(), maskRows.begin(), maskRows.end());
  return BitmapBody({.width = width, .height = 2 * height, .bitCount = bitCount, .palette = palette,
                     .pixels = pixels});
}

// A 1 x 1 24-bit image of one colour (given as B, G, R) with a clear mask.
Bytes OnePixel(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  // Three colour bytes need one more to fill a four-byte row, and the mask row takes four bytes
  // for its single bit.
  return IconBitmap(1, 1, 24, {b, g, r, 0}, {0, 0, 0, 0});
}

void WriteChunk(ByteWriter& out, const char* type, const Bytes& data) {
  // PNG stores its integers high byte first, the reverse of what U32 writes.
  const auto bigEndian = [&out](std::uint32_t value) {
    out.U8(value >> 24).U8((value >> 16) & 0xFF).U8((value >> 8) & 0xFF).U8(value & 0xFF);
  };
  // The CRC covers the type and the data but not the length, so those two are joined before it is
  // computed.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  bigEndian(static_cast<std::uint32_t>(data.size()));
  out.Append(typed);
  bigEndian(static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A PNG of 8-bit R, G, B, A pixels, `width` a row, top row first.
Bytes PngImage(std::uint32_t width, const Bytes& rgbaRows) {
  // The width must not be zero; 16 bytes at width 2 give two rows.
  const std::uint32_t height = static_cast<std::uint32_t>(rgbaRows.size() / (4 * width));
  Bytes filtered;
  for (std::uint32_t y = 0; y < height; ++y) {
    filtered.push_back(0);  // no filter
    filtered.insert(filtered.end(), rgbaRows.begin() + y * 4 * width, rgbaRows.begin() + (y + 1) * 4 * width);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  Bytes packed(packedSize);
  // compress replaces packedSize, at first the worst-case bound, with the real length, and the
  // resize then drops the unused tail.
  compress(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()));
  packed.resize(packedSize);
  ByteWriter out;
  out.Append({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  // Each dimension fills only the lowest of its four bytes, so an image can be at most 255 pixels
  // a side. The 8 and 6 mean 8 bits a channel and RGBA.
  WriteChunk(out, "IHDR", {0, 0, 0, static_cast<std::uint8_t>(width), 0, 0, 0, static_cast<std::uint8_t>(height), 8, 6,
                           0, 0, 0});
  WriteChunk(out, "IDAT", packed);
  WriteChunk(out, "IEND", {});
  return out.bytes();
}

struct IcoCase {
  std::string name;
  Bytes file;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
  bool hasAlpha = false;
};

std::vector<IcoCase> ValidCases() {
  const Bytes twoByTwo24 = IconBitmap(2, 2, 24,
                                      {0, 0, 0xFF, 0, 0xFF, 0, 0, 0,         // bottom: red, green
                                       0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0},  // top: blue, white
                                      {0b01000000, 0, 0, 0, 0, 0, 0, 0});    // bottom right masked
  const Bytes twoByOne8 = IconBitmap(2, 1, 8, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0xFF0000});
  const Bytes twoByOneGreen = IconBitmap(2, 1, 24, {0, 0xFF, 0, 0, 0xFF, 0, 0, 0}, {0, 0, 0, 0});
  // A set mask bit makes a pixel transparent but keeps its colour, so masked green is expected as
  // 0x0000FF00. In the 256 case the stated areas decide, 65536 against 65025, yet the result is 1
  // x 1 because the size comes from the bitmap itself.
  return {
      {"24-bit with AND mask", IcoFile({{2, 2, 24, twoByTwo24}}), 2, 2, {kBlue, kWhite, kRed, 0x0000FF00}, true},
      {"32-bit alpha wins over the AND mask",
       IcoFile({{1, 1, 32, IconBitmap(1, 1, 32, {0, 0, 0xFF, 0x80}, {0x80, 0, 0, 0})}}), 1, 1, {0x80FF0000}, true},
      {"32-bit with every alpha zero uses the AND mask",
       IcoFile({{2, 1, 32, IconBitmap(2, 1, 32, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}, {0x40, 0, 0, 0})}}), 2, 1,
       {kRed, 0x000000FF}, true},
      {"1-bit with palette and AND mask",
       IcoFile({{2, 1, 1, IconBitmap(2, 1, 1, {0x40, 0, 0, 0}, {0x80, 0, 0, 0}, {0x000000, 0xFFFFFF})}}), 2, 1,
       {0x00000000, kWhite}, true},
      {"largest by area, then by depth",
       IcoFile({{1, 1, 24, OnePixel(0xFF, 0, 0)}, {2, 1, 8, twoByOne8}, {2, 1, 24, twoByOneGreen}}), 2, 1,
       {kGreen, kGreen}},
      {"a size byte of 0 means 256", IcoFile({{255, 255, 24, OnePixel(0, 0, 0xFF)}, {0, 0, 24, OnePixel(0, 0xFF, 0)}}),
       1, 1, {kGreen}},
      {"PNG image, chosen over a smaller bitmap",
       IcoFile({{1, 1, 24, OnePixel(0xFF, 0, 0)}, {2, 1, 32, PngImage(2, {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0x80})}}), 2,
       1, {kRed, 0x800000FF}, true},
      {"cursor file", IcoFile({{1, 1, 24, OnePixel(0xFF, 0, 0)}}, 2), 1, 1, {kBlue}},
  };
}

TEST(IcoReader, DecodesTheLargestImageToKnownPixels) {
  for (const IcoCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = Decode(DecodeIco, c.file);
    ASSERT_TRUE(result.decoded) << result.error;
    EXPECT_EQ(result.picture.width, c.width);
    EXPECT_EQ(result.picture.height, c.height);
    EXPECT_EQ(Argb(result.picture), c.pixels);
    EXPECT_EQ(result.picture.hasAlpha, c.hasAlpha);
  }
}

TEST(IcoReader, RefusesMalformedFiles) {
  struct Refusal {
    std::string name;
    Bytes file;
    std::string reason;
  };
  Bytes directoryCut = IcoFile({{1, 1, 24, OnePixel(0, 0, 0)}, {1, 1, 24, OnePixel(0, 0, 0)}});
  // The header announces two entries, but only one and a half remain.
  directoryCut.resize(6 + 16 + 8);
  Bytes offsetPastEnd = IcoFile({{1, 1, 24, OnePixel(0, 0, 0)}});
  // This is the low byte of the first entry's image offset, which goes from 22 to 255.
  offsetPastEnd[18] = 0xFF;
  Bytes brokenPng = PngImage(1, {0, 0, 0, 0xFF});
  brokenPng[20] ^= 0xFF;  // inside the header chunk: its CRC no longer matches
  // The last two must fail for different reasons: 100000 x 100000 is refused for its size, while
  // 10000 x 10000 gets past that and is refused because four bytes cannot fill it.
  const std::vector<Refusal> refusals = {
      {"broken PNG image", IcoFile({{1, 1, 32, brokenPng}}), "ICO: "},
      {"reserved word set", IcoFile({{1, 1, 24, OnePixel(0, 0, 0)}}, 1, 1), "not an icon"},
      {"type 3", IcoFile({{1, 1, 24, OnePixel(0, 0, 0)}}, 3), "not an icon"},
      {"no images", IcoFile({}), "no images"},
      {"directory cut short", directoryCut, "truncated directory"},
      {"image offset past the end", offsetPastEnd, "outside"},
      {"24-bit image without its AND mask", IcoFile({{1, 1, 24, IconBitmap(1, 1, 24, {0, 0, 0, 0}, {})}}),
       "mask"},
      {"run-length bitmap",
       IcoFile({{1, 1, 8, BitmapBody({.height = 2, .bitCount = 8, .compression = 1, .pixels = {0, 1}})}}),
       "unsupported"},
      {"100000 x 100000 bitmap", IcoFile({{0, 0, 24, IconBitmap(100000, 100000, 24, {0, 0, 0, 0}, {})}}), "size"},
      {"10000 x 10000 bitmap with one pixel",
       IcoFile({{0, 0, 24, IconBitmap(10000, 10000, 24, {0, 0, 0, 0}, {})}}), "truncated"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ExpectRefused(DecodeIco, refusal.file, refusal.reason);
  }
}

TEST(IcoReader, DamagedFilesFailCleanly) {
  // Every byte of a fixture costs five decodes, one cut at that position and four with the byte
  // changed, so large fixtures slow this test.
  for (const IcoCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    ExpectCleanUnderDamage("ico", DecodeIco, c.file);
  }
}

}  // namespace
}  // namespace readers_test
