/*
 * Feeds WebP bytes to DecodeWebp and compares the result with pixels known in advance. Both the
 * still picture and the animation are encoded on the spot by libwebp from the same six kPixels, so
 * no sample files are needed and an exact match can be demanded. The failure cases start from the
 * same encoded picture and damage it in different places.
 */
#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_format.h"

namespace {

using platform::imaging::DecodedImage;
using platform::imaging::DecodeWebp;
using platform::imaging::PictureFormat;

// A lossless WebP of `bgra` (width x height), made with libwebp's own encoder.
std::vector<std::uint8_t> LosslessWebp(const std::vector<std::uint8_t>& bgra, int width, int height) {
  std::uint8_t* encoded = nullptr;
  // The stride is width * 4 because the rows are packed without padding. On failure libwebp
  // returns 0 and leaves the pointer null, so the vector comes out empty; the first test asserts
  // on that before decoding.
  const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), width, height, width * 4, &encoded);
  std::vector<std::uint8_t> bytes(encoded, encoded + size);
  // The buffer belongs to libwebp's allocator, so it goes back through WebPFree once the vector
  // holds its copy.
  WebPFree(encoded);
  return bytes;
}

// Six pixels worked out by hand, B G R A each; one half transparent.
const std::vector<std::uint8_t> kPixels = {
    0, 0, 255, 255,   0, 255, 0, 255,   255, 0, 0, 255,
    10, 20, 30, 255,  200, 100, 50, 128, 1, 2, 3, 255,
};

TEST(WebpDecoderTest, ALosslessPictureComesBackExactlyWithItsAlpha) {
  const std::vector<std::uint8_t> webp = LosslessWebp(kPixels, 3, 2);
  ASSERT_FALSE(webp.empty());
  EXPECT_EQ(platform::imaging::DetectPictureFormat(webp.data(), webp.size()), PictureFormat::Webp);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeWebp(webp.data(), webp.size(), image, error)) << error;
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_TRUE(image.hasAlpha);
  // An exact comparison works because the encoding is lossless and no pixel has alpha 0: libwebp's
  // default lossless settings may change the colour under fully transparent pixels, but not under
  // the one with alpha 128.
  EXPECT_EQ(std::vector<std::uint8_t>(image.bgra.begin(), image.bgra.end()), kPixels);
}

// Two frames: the first (kPixels) is what shows.
TEST(WebpDecoderTest, AnAnimationShowsItsFirstFrame) {
  WebPAnimEncoderOptions options;
  ASSERT_TRUE(WebPAnimEncoderOptionsInit(&options));
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(3, 2, &options);
  ASSERT_NE(encoder, nullptr);
  WebPConfig config;
  ASSERT_TRUE(WebPConfigInit(&config));
  config.lossless = 1;
  WebPPicture frame;
  ASSERT_TRUE(WebPPictureInit(&frame));
  frame.width = 3;
  frame.height = 2;
  // Keeps the picture in ARGB; a trip through YUV would round the colours and break the exact
  // comparison below.
  frame.use_argb = 1;
  // Each byte is 0x40, so the second frame differs from kPixels in every pixel and showing the
  // wrong frame cannot pass unnoticed.
  std::vector<std::uint8_t> second(kPixels.size(), 0x40);
  ASSERT_TRUE(WebPPictureImportBGRA(&frame, kPixels.data(), 12));
  ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &frame, 0, &config));
  ASSERT_TRUE(WebPPictureImportBGRA(&frame, second.data(), 12));
  ASSERT_TRUE(WebPAnimEncoderAdd(encoder, &frame, 100, &config));
  // A null frame ends the sequence, and its timestamp gives the last frame its length: 200 - 100 =
  // 100 ms.
  ASSERT_TRUE(WebPAnimEncoderAdd(encoder, nullptr, 200, nullptr));
  WebPData assembled;
  WebPDataInit(&assembled);
  ASSERT_TRUE(WebPAnimEncoderAssemble(encoder, &assembled));
  // Copied out before WebPDataClear releases the assembled bytes.
  const std::vector<std::uint8_t> webp(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPPictureFree(&frame);
  WebPAnimEncoderDelete(encoder);

  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeWebp(webp.data(), webp.size(), image, error)) << error;
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(image.bgra.begin(), image.bgra.end()), kPixels);
}

TEST(WebpDecoderTest, BrokenAndForeignBytesFailWithAReason) {
  const std::vector<std::uint8_t> webp = LosslessWebp(kPixels, 3, 2);
  std::vector<std::uint8_t> wrongTag = webp;
  wrongTag[8] = 'X';  // no longer "WEBP"
  std::vector<std::uint8_t> corrupted = webp;
  // The RIFF header (12 bytes), the chunk header (8) and the lossless signature and size (5) end
  // before byte 30, so the headers stay believable and the failure has to come from the pixel
  // data.
  for (std::size_t i = 30; i < corrupted.size(); ++i) corrupted[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  const std::vector<std::vector<std::uint8_t>> cases = {
      std::vector<std::uint8_t>(webp.begin(), webp.begin() + 20),  // cut short
      wrongTag,
      corrupted,
      {},
  };
  for (const std::vector<std::uint8_t>& bytes : cases) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeWebp(bytes.data(), bytes.size(), image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(image.bgra.empty());
  }
}

}  // namespace
