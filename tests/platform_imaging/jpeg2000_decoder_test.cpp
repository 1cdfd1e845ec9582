/*
 * Encodes small pictures as JPEG 2000, both as bare codestreams and inside JP2 boxes, and checks
 * what DecodeJpeg2000 makes of them. Intact files must return the exact pixels and the right alpha
 * flag. The other tests patch or cut the encoded bytes at known field offsets and expect a refusal
 * with a reason. For an oversized picture the process's peak memory is measured too, which shows
 * that the refusal comes before any large allocation.
 */
#include <gtest/gtest.h>

#include "imaging_test_support.h"
#include "platform/imaging/jpeg2000_header.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodeJpeg2000;

// `name` becomes the end of the generated test's name, so it must be unique and made of letters
// and digits.
struct Jpeg2000Case {
  const char* name;
  Jpeg2000Options options;
};

class Jpeg2000Variants : public ::testing::TestWithParam<Jpeg2000Case> {};

TEST_P(Jpeg2000Variants, DecodeLosslessFilesExactly) {
  const Jpeg2000Options& options = GetParam().options;
  RgbaPicture picture = TranslucentPicture(23, 17);
  // The source picture is first reduced to what the file can hold: grey takes its value from red,
  // and a file without alpha becomes opaque. Without this the comparison at tolerance 0 would fail
  // on information that was never stored.
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    if (options.grey) picture.rgba[i + 1] = picture.rgba[i + 2] = picture.rgba[i];
    if (!options.alpha) picture.rgba[i + 3] = 255;
  }
  const Bytes bytes = EncodeJpeg2000(picture, options);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeJpeg2000(bytes.data(), bytes.size(), image, error)) << error;
  EXPECT_TRUE(SamePixels(image, picture, 0));
  EXPECT_EQ(image.hasAlpha, options.alpha);
}

INSTANTIATE_TEST_SUITE_P(Jpeg2000, Jpeg2000Variants,
                         ::testing::Values(Jpeg2000Case{"Codestream", {}}, Jpeg2000Case{"Jp2", {.boxes = true}},
                                           Jpeg2000Case{"Jp2WithAlpha", {.boxes = true, .alpha = true}},
                                           Jpeg2000Case{"GreyCodestream", {.grey = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Offset of the SIZ marker's Xsiz field in a bare codestream or a JP2 file.
std::size_t SizeFieldOffset(const Bytes& bytes) {
  // FF 51 is followed by two bytes of segment length and two of capabilities, which puts Xsiz six
  // bytes after the marker's start. A match therefore gives at least 6, and 0 can mean that no
  // marker was found.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0x51) return i + 6;
  }
  return 0;
}

TEST(Jpeg2000Decoder, HeaderIsCheckedBeforeTheLibrarySeesIt) {
  for (bool boxes : {false, true}) {
    Bytes bytes = EncodeJpeg2000(Quadrants(16, 16), {.boxes = boxes});
    platform::imaging::Jpeg2000Header header;
    ASSERT_TRUE(platform::imaging::ReadJpeg2000Header(bytes.data(), bytes.size(), header));
    EXPECT_EQ(header.width, 16u);
    EXPECT_EQ(header.components, 3);
    EXPECT_EQ(header.container, boxes ? platform::imaging::Jpeg2000Container::Boxes
                                      : platform::imaging::Jpeg2000Container::Codestream);
    const std::size_t at = SizeFieldOffset(bytes);
    ASSERT_NE(at, 0u);
    // The fields are big-endian: 00 01 86 A0 is 65536 + 34464 = 100000. At four bytes a pixel such
    // a picture would need 40 GB. In the JP2 file the codestream alone is changed, while the image
    // header box still says 16 x 16.
    for (std::size_t field : {at, at + 4}) {  // Xsiz, Ysiz = 100000
      bytes[field] = 0x00, bytes[field + 1] = 0x01, bytes[field + 2] = 0x86, bytes[field + 3] = 0xA0;
    }
    const long before = PeakResidentKib();
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeJpeg2000(bytes.data(), bytes.size(), image, error));
    EXPECT_EQ(error, "picture too large");
    // The limit is 32 MiB, counted in KiB like the measurement.
    EXPECT_LT(PeakResidentKib() - before, 32 * 1024);
  }
}

TEST(Jpeg2000Decoder, TruncatedAndCorruptFilesFail) {
  const Bytes codestream = EncodeJpeg2000(SmoothPicture(32, 32));
  const Bytes boxes = EncodeJpeg2000(SmoothPicture(32, 32), {.boxes = true});
  Bytes badBox = boxes;
  // The signature box takes the first 12 bytes, so the next box's four-byte length ends at offset
  // 15. A length of 7 is less than the 8 bytes of length and type.
  badBox[12 + 3] = 0x07;  // the file type box claims to be shorter than its header
  Bytes badComponents = codestream;
  // Eight four-byte size and offset fields start at Xsiz, so Csiz follows 32 bytes later. Changing
  // its high byte turns 3 components into 0x0903 = 2307.
  badComponents[SizeFieldOffset(codestream) + 32] = 0x09;  // Csiz no longer matches Lsiz
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"codestream cut", Truncated(codestream, codestream.size() / 2)},
      {"codestream header only", Truncated(codestream, 60)},
      {"jp2 cut", Truncated(boxes, boxes.size() * 2 / 3)},
      {"jp2 signature only", Truncated(boxes, 12)},
      {"bad box length", badBox},
      {"bad component count", badComponents},
  };
  for (const auto& [what, bytes] : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeJpeg2000(bytes.data(), bytes.size(), image, error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

}  // namespace
}  // namespace imaging_test
