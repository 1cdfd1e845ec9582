/*
 * Checks that a picture's format is settled from its bytes alone and that formats which are
 * recognised but not decoded get no decoder. The first test runs a table of byte strings through
 * DetectPictureFormat; the helpers build the inputs that need a full header or all their pixels,
 * and damaged copies of these must come out as Unknown. The second test looks formats up with
 * DecoderFor.
 */
#include <gtest/gtest.h>

#include "imaging_test_support.h"
#include "platform/imaging/picture_format.h"

namespace imaging_test {
namespace {

using platform::imaging::DetectPictureFormat;
using platform::imaging::PictureFormat;

Bytes Padded(Bytes bytes, std::size_t size) {
  // The maximum keeps resize from cutting input that is already longer than `size`.
  bytes.resize(std::max(bytes.size(), size), 0);
  return bytes;
}

// An uncompressed 2 x 1 true-colour Targa with 24-bit pixels.
Bytes SmallTarga() {
  // An 18-byte header and 2 x 1 x 3 = 6 pixel bytes, 24 in all; byte 2 is the image type, which
  // the wrong-type case below overwrites.
  return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20, 1, 2, 3, 4, 5, 6};
}

TEST(FormatDetection, SignaturesDecideNotNames) {
  struct Case {
    const char* what;
    Bytes bytes;
    PictureFormat format;
  };
  Bytes targaWrongType = SmallTarga();
  targaWrongType[2] = 4;
  Bytes targaShort = SmallTarga();
  targaShort.pop_back();
  // Type 0x7F rules the header out, so the footer alone must identify this one. The copy takes 18
  // bytes: the 17 characters and the closing zero, which is part of the footer.
  Bytes targaFooter = Padded({0, 0, 0x7F}, 100);
  const char footer[] = "TRUEVISION-XFILE.";
  std::copy(footer, footer + 18, targaFooter.end() - 18);
  // WBMP has no signature, so the length must match exactly: 8 x 2 is a 4-byte header and two
  // 1-byte rows. A width of 130 is stored as 0x81 0x02 (1 * 128 + 2), and its row takes (130 + 7)
  // / 8 = 17 bytes.
  const std::vector<Case> cases = {
      {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, PictureFormat::Jpeg},
      {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, PictureFormat::Png},
      {"GIF87a", {'G', 'I', 'F', '8', '7', 'a', 1}, PictureFormat::Gif},
      {"GIF89a", {'G', 'I', 'F', '8', '9', 'a', 1}, PictureFormat::Gif},
      {"TIFF little-endian", {'I', 'I', 42, 0, 8, 0, 0, 0}, PictureFormat::Tiff},
      {"TIFF big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8}, PictureFormat::Tiff},
      {"BigTIFF", {'I', 'I', 43, 0, 8, 0, 0, 0}, PictureFormat::Tiff},
      {"BMP", {'B', 'M', 0x3A, 0, 0, 0}, PictureFormat::Bmp},
      {"ICO", {0, 0, 1, 0, 1, 0}, PictureFormat::Ico},
      {"JP2", {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A, 0}, PictureFormat::Jpeg2000},
      {"J2K codestream", {0xFF, 0x4F, 0xFF, 0x51, 0, 0x29}, PictureFormat::Jpeg2000},
      {"MNG", {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PictureFormat::Mng},
      {"JNG", {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PictureFormat::Mng},
      {"JBIG2", {0x97, 'J', 'B', '2', 0x0D, 0x0A, 0x1A, 0x0A, 1}, PictureFormat::Jbig},
      {"PCX", Padded({0x0A, 5, 1, 8}, 128), PictureFormat::Pcx},
      {"PCX with an unknown version", Padded({0x0A, 9, 1, 8}, 128), PictureFormat::Unknown},
      {"PCX header cut", Padded({0x0A, 5, 1, 8}, 100), PictureFormat::Unknown},
      {"Targa", SmallTarga(), PictureFormat::Tga},
      {"Targa footer", targaFooter, PictureFormat::Tga},
      {"Targa of an unknown type", targaWrongType, PictureFormat::Unknown},
      {"Targa short of its pixels", targaShort, PictureFormat::Unknown},
      {"WBMP 8 x 2", {0, 0, 8, 2, 0xFF, 0x00}, PictureFormat::Wbmp},
      {"WBMP 130 x 1", {0, 0, 0x81, 0x02, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
       PictureFormat::Wbmp},
      {"WBMP with a byte too many", {0, 0, 8, 2, 0xFF, 0x00, 0}, PictureFormat::Unknown},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, PictureFormat::Unknown},
      {"nothing", {}, PictureFormat::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectPictureFormat(c.bytes.data(), c.bytes.size()), c.format) << c.what;
  }
}

TEST(FormatDetection, OnlyDecodedFormatsHaveADecoder) {
  // Detection still names MNG and JBIG2 files, so a caller must check for null before calling what
  // it gets here.
  EXPECT_EQ(platform::imaging::DecoderFor(PictureFormat::Mng), nullptr);
  EXPECT_EQ(platform::imaging::DecoderFor(PictureFormat::Jbig), nullptr);
  EXPECT_EQ(platform::imaging::DecoderFor(PictureFormat::Unknown), nullptr);
  EXPECT_EQ(platform::imaging::DecoderFor(PictureFormat::Jpeg2000), &platform::imaging::DecodeJpeg2000);
  EXPECT_EQ(platform::imaging::DecoderFor(PictureFormat::Wbmp), &platform::imaging::DecodeWbmp);
}

}  // namespace
}  // namespace imaging_test
