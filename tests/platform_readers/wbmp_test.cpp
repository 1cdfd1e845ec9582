/*
 * Checks the WBMP reader, whose files are a short header and rows of one bit a pixel. WbmpFile
 * builds a file from a size and packed rows; the valid ones are compared pixel by pixel and then
 * damaged, and malformed ones must be refused for the stated reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/imaging/decoded_image.h"
#include "reader_test_support.h"

namespace readers_test {
namespace {

using platform::imaging::DecodeWbmp;

// A multi-byte integer: 7 bits a byte, most significant group first.
Bytes MultiByte(std::uint32_t value) {
  Bytes groups = {static_cast<std::uint8_t>(value & 0x7F)};
  // The last group has its top bit clear and the ones before it have it set, so 130 becomes 0x81,
  // 0x02. Zero still gives one byte.
  for (value >>= 7; value != 0; value >>= 7) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return groups;
}

Bytes WbmpFile(std::uint32_t width, std::uint32_t height, const Bytes& rows) {
  // The temporary writer lasts until the return value has been copied from it.
  return ByteWriter().U8(0).U8(0).Append(MultiByte(width)).Append(MultiByte(height)).Append(rows).bytes();
}

struct WbmpCase {
  std::string name;
  Bytes file;
  int width;
  int height;
  std::vector<std::uint32_t> pixels;
};

std::vector<WbmpCase> ValidCases() {
  const std::uint32_t W = kWhite;
  const std::uint32_t B = kBlack;
  std::vector<std::uint32_t> wideRow(130, B);
  wideRow[129] = W;
  Bytes wideBits(17, 0);
  // 130 pixels take 17 bytes; pixel 129 is the second bit of byte 16, hence 0x40.
  wideBits[16] = 0x40;
  // A set bit is white, and the highest bit is the leftmost pixel. Ten pixels leave six unused
  // bits in each row's second byte.
  return {
      {"rows padded to whole bytes", WbmpFile(10, 2, {0b10110000, 0b01000000, 0xFF, 0xC0}), 10, 2,
       {W, B, W, W, B, B, B, B, B, W, W, W, W, W, W, W, W, W, W, W}},
      {"width in two bytes", WbmpFile(130, 1, wideBits), 130, 1, wideRow},
  };
}

TEST(WbmpReader, DecodesToKnownPixels) {
  for (const WbmpCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const DecodeResult result = Decode(DecodeWbmp, c.file);
    ASSERT_TRUE(result.decoded) << result.error;
    EXPECT_EQ(result.picture.width, c.width);
    EXPECT_EQ(result.picture.height, c.height);
    EXPECT_EQ(Argb(result.picture), c.pixels);
    EXPECT_FALSE(result.picture.hasAlpha);
  }
}

TEST(WbmpReader, RefusesMalformedFiles) {
  struct Refusal {
    std::string name;
    Bytes file;
    std::string reason;
  };
  // Raw bytes are used where WbmpFile cannot produce the header, such as a width spread over five
  // bytes. The 16 x 2 picture needs four bytes and has three.
  const std::vector<Refusal> refusals = {
      {"type 1", {1, 0, 1, 1, 0}, "unsupported type"},
      {"extension headers", {0, 0x80, 1, 1, 0}, "unsupported type"},
      {"endless width", {0, 0, 0x81, 0x81, 0x81, 0x81, 0x01, 0x01, 0}, "bad header"},
      {"zero width", WbmpFile(0, 1, {}), "size"},
      {"truncated rows", WbmpFile(16, 2, {0, 0, 0}), "truncated"},
      {"100000 x 100000", WbmpFile(100000, 100000, {0}), "size"},
      {"10000 x 10000 with three bytes", WbmpFile(10000, 10000, {0, 0, 0}), "truncated"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    ExpectRefused(DecodeWbmp, refusal.file, refusal.reason);
  }
}

TEST(WbmpReader, DamagedFilesFailCleanly) {
  for (const WbmpCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    ExpectCleanUnderDamage("wbmp", DecodeWbmp, c.file);
  }
}

}  // namespace
}  // namespace readers_test
