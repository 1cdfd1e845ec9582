// Metafiles through libwmf: placeable and standard ones, recognised from their bytes whatever
// their name, drawn at the header's size.
#include <gtest/gtest.h>

#include "imaging_test_support.h"
#include "platform/imaging/cximage.h"
#include "platform/imaging/picture_format.h"

namespace imaging_test {
namespace {

using platform::imaging::DecodeWmf;
using platform::imaging::PictureFormat;

TEST(WmfDecoder, PlaceableMetafileIsDrawnAtTheHeadersSize) {
  const Bytes wmf = PlaceableTwoHalvesWmf();
  ASSERT_FALSE(wmf.empty());
  EXPECT_EQ(platform::imaging::DetectPictureFormat(wmf.data(), wmf.size()), PictureFormat::Wmf);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeWmf(wmf.data(), wmf.size(), image, error)) << error;
  EXPECT_EQ(image.width, 96);
  EXPECT_EQ(image.height, 48);
  EXPECT_EQ(PixelOf(image, 10, 24), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(PixelOf(image, 85, 24), (Colour{0, 0, 255, 255}));
}

TEST(WmfDecoder, StandardMetafileDecodesThroughTheKit) {
  const Bytes wmf = StandardTwoHalvesWmf();
  ASSERT_FALSE(wmf.empty());
  EXPECT_EQ(platform::imaging::DetectPictureFormat(wmf.data(), wmf.size()), PictureFormat::Wmf);
  CxImage image;
  ASSERT_TRUE(image.Decode(wmf.data(), wmf.size())) << image.GetLastError();
  EXPECT_EQ(image.GetType(), PictureFormat::Wmf);
  ASSERT_GT(image.GetWidth(), 0u);
  ASSERT_GT(image.GetHeight(), 0u);
  BitmapContext context(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
  ASSERT_TRUE(image.Draw(context.dc()));
  const int width = static_cast<int>(image.GetWidth()), middle = static_cast<int>(image.GetHeight() / 2);
  EXPECT_EQ(PixelOf(context.dc(), width / 4, middle), (Colour{0, 128, 0, 255}));
  EXPECT_EQ(PixelOf(context.dc(), width * 3 / 4, middle), (Colour{0, 0, 255, 255}));
}

TEST(WmfDecoder, BrokenMetafilesFail) {
  const Bytes wmf = PlaceableTwoHalvesWmf();
  const Bytes cases[] = {Truncated(wmf, 30), Truncated(wmf, 60), Bytes{0xD7, 0xCD, 0xC6, 0x9A}, Bytes(64, 0)};
  for (const Bytes& bytes : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeWmf(bytes.data(), bytes.size(), image, error)) << bytes.size() << " bytes";
    EXPECT_FALSE(error.empty());
  }
}

// A header whose largest record is longer than the whole file is refused before libwmf sizes a
// buffer from it (a 40-byte file once asked it for 3 GB).
TEST(WmfDecoder, LargestRecordLongerThanTheFileIsRefused) {
  Bytes wmf = PlaceableTwoHalvesWmf();
  // The standard header follows the 22-byte placeable one; its largest-record field (16-bit
  // words) sits 12 bytes into it.
  wmf[22 + 12] = 0x00;
  wmf[22 + 13] = 0x00;
  wmf[22 + 14] = 0x00;
  wmf[22 + 15] = 0x60;
  DecodedImage image;
  std::string error;
  EXPECT_FALSE(DecodeWmf(wmf.data(), wmf.size(), image, error));
  EXPECT_EQ(error, "bad metafile");
}

}  // namespace
}  // namespace imaging_test
