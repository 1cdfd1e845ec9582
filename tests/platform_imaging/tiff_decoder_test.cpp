/*
 * Encodes small pictures as TIFF files in memory and checks what DecodeTiff makes of them. The
 * parameterised test first reduces the picture to what the chosen kind can store, then compares
 * the pixels and the alpha flag. The other tests damage or rewrite header bytes at fixed offsets,
 * which relies on the encoder writing little-endian files by default.
 */
#include <gtest/gtest.h>

#include "imaging_test_support.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodeTiff;

struct TiffCase {
  const char* name;
  TiffOptions options;
};

class TiffVariants : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffVariants, DecodeExactly) {
  const TiffOptions& options = GetParam().options;
  RgbaPicture picture = options.kind == TiffKind::Palette ? Quadrants(21, 18) : TranslucentPicture(21, 18);
  const bool alpha = options.kind == TiffKind::RgbaUnassociated;
  // The same picture is encoded and later expected, so whatever the kind cannot hold is removed
  // first.
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t* p = picture.At(x, y);
      if (options.kind == TiffKind::Grey) p[1] = p[2] = p[0];
      if (!alpha) p[3] = 255;
    }
  }
  const Bytes bytes = EncodeTiff(picture, options);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeTiff(bytes.data(), bytes.size(), image, error)) << error;
  EXPECT_EQ(image.hasAlpha, alpha);
  // Alpha comes back premultiplied from libtiff and is undone here: a step of rounding for
  // translucent pixels; fully transparent ones keep no colour.
  if (alpha) {
    // Done after encoding, so it changes the expectation alone: the first column must come back
    // without colour.
    for (int y = 0; y < picture.height; ++y) picture.At(0, y)[0] = picture.At(0, y)[1] = picture.At(0, y)[2] = 0;
  }
  EXPECT_TRUE(SamePixels(image, picture, alpha ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Tiff, TiffVariants,
    ::testing::Values(TiffCase{"Rgb", {}},
                      TiffCase{"RgbaLzw", {.kind = TiffKind::RgbaUnassociated, .compression = TiffCompression::Lzw}},
                      TiffCase{"GreyDeflate", {.kind = TiffKind::Grey, .compression = TiffCompression::Deflate}},
                      TiffCase{"Palette", {.kind = TiffKind::Palette}},
                      TiffCase{"TiledBigEndian", {.tiled = true, .bigEndian = true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffDecoder, TruncatedAndCorruptFilesFail) {
  const Bytes good = EncodeTiff(SmoothPicture(30, 20), {.compression = TiffCompression::Lzw});
  Bytes badOffset = good;
  badOffset[4] = badOffset[5] = badOffset[6] = 0xFF;  // the first directory lies beyond the file
  Bytes notTiff = good;
  // Byte 2 is the low byte of the version number, 42 in a TIFF file.
  notTiff[2] = 0;
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"pixels cut", Truncated(good, good.size() / 3)},
      {"header only", Truncated(good, 8)},
      {"directory offset", badOffset},
      {"version", notTiff},
  };
  for (const auto& [what, bytes] : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeTiff(bytes.data(), bytes.size(), image, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

// Replaces the value of a SHORT or LONG tag of the first directory of a little-endian file.
void SetTag(Bytes& bytes, std::uint16_t tag, std::uint32_t value) {
  // Bytes 4 to 7 hold the directory's offset. The directory starts with a two-byte count, followed
  // by 12-byte entries: tag at 0, type at 2, count at 4, value at 8.
  const std::uint32_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  const int count = bytes[directory] | bytes[directory + 1] << 8;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* entry = &bytes[directory + 2 + 12 * i];
    if ((entry[0] | entry[1] << 8) != tag) continue;
    // The type is widened because 100000 does not fit a SHORT, which ends at 65535. The count
    // stays as it is.
    entry[2] = 4;  // LONG
    entry[3] = 0;
    for (int b = 0; b < 4; ++b) entry[8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
    return;
  }
  // FAIL returns from this function only; the calling test is marked as failed but runs on.
  FAIL() << "no tag " << tag;
}

TEST(TiffDecoder, OversizedHeaderFailsBeforeAllocating) {
  Bytes bytes = EncodeTiff(Quadrants(8, 8));
  SetTag(bytes, 256, 100000);  // ImageWidth
  SetTag(bytes, 257, 100000);  // ImageLength
  // Read after the file is built, so the encoder's memory is not counted. At four bytes a pixel
  // the claimed size would take 40 GB, against the 32 MiB allowed below.
  const long before = PeakResidentKib();
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodeTiff(bytes.data(), bytes.size(), image, error));
  EXPECT_LT(PeakResidentKib() - before, 32 * 1024);
}

}  // namespace
}  // namespace imaging_test
