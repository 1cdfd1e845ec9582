// Photographs stand upright: the EXIF orientation (1 to 8) of JPEG, TIFF and WebP files turns
// the picture before anything else when the kit is asked to, and only then.
#include <gtest/gtest.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging_test_support.h"
#include "orientation_cases.h"
#include "platform/imaging/cximage.h"
#include "platform/imaging/orientation.h"

namespace {

using imaging_test::Bytes;
using imaging_test::kShownRows;
using platform::imaging::DecodedImage;

// An EXIF block ("Exif\0\0", a TIFF header, one directory with only the orientation tag).
Bytes ExifBlock(int orientation, bool bigEndian) {
  const auto o = static_cast<std::uint8_t>(orientation);
  // The directory offset 8 counts from the byte-order mark, so the block is still a complete TIFF
  // structure without its first six bytes. The orientation is a two-byte SHORT at the front of a
  // four-byte field: its low byte comes second in big-endian order and first in little-endian
  // order.
  if (bigEndian) {
    return {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
            0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, o, 0, 0, 0, 0, 0, 0};
  }
  return {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
          0x12, 0x01, 3, 0, 1, 0, 0, 0, o, 0, 0, 0, 0, 0, 0, 0};
}

// The JPEG with an APP1 segment holding `exif` right after its start marker.
Bytes WithExifSegment(const Bytes& jpeg, const Bytes& exif) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  // The segment length counts its own two bytes but not the marker, and goes high byte first: the
  // 32 bytes of an ExifBlock give 34, written as 0x00 0x22.
  const std::size_t length = exif.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
  out.insert(out.end(), exif.begin(), exif.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// A lossless WebP of the picture with an EXIF chunk.
Bytes WebpWithExif(const imaging_test::RgbaPicture& picture, const Bytes& exif) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(picture.rgba.data(), picture.width, picture.height,
                                                  picture.width * 4, &encoded);
  WebPMux* mux = WebPMuxNew();
  const WebPData image{encoded, size}, chunk{exif.data(), exif.size()};
  // The 1 makes the mux copy the data, so the encoded pixels still have to be freed below.
  WebPMuxSetImage(mux, &image, 1);
  WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  WebPData assembled;
  WebPDataInit(&assembled);
  WebPMuxAssemble(mux, &assembled);
  // Copied out before the clear, which frees the assembled file.
  Bytes bytes(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  WebPFree(encoded);
  return bytes;
}

// What the kit shows of a loaded picture, read back through a memory context.
DecodedImage Shown(CxImage& image) {
  DecodedImage shown;
  shown.width = static_cast<int>(image.GetWidth());
  shown.height = static_cast<int>(image.GetHeight());
  imaging_test::BitmapContext context(shown.width, shown.height);
  EXPECT_TRUE(image.Draw(context.dc()));
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const imaging_test::Colour c = imaging_test::PixelOf(context.dc(), x, y);
      // Stored as B, G, R, A, the order ShowsRows reads. Alpha is set to 255 like that of the
      // labels, so the comparison rests on size and colour.
      shown.bgra.insert(shown.bgra.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                           static_cast<std::uint8_t>(c.r), 255});
    }
  }
  return shown;
}

TEST(OrientationTest, EachOrientationRearrangesThePixelsAsWorkedOutByHand) {
  const imaging_test::RgbaPicture stored = imaging_test::LabelledPicture(kShownRows[1], 1);
  // 0 and 9 lie just outside the valid range: ApplyOrientation must still succeed and leave the
  // picture as stored. For 5 to 8 it must also swap the sides, since ShowsRows expects 2 x 3.
  for (int orientation = 0; orientation <= 9; ++orientation) {
    DecodedImage image{3, 2, false, {}};
    for (std::size_t i = 0; i < stored.rgba.size(); i += 4) {
      image.bgra.insert(image.bgra.end(), {stored.rgba[i + 2], stored.rgba[i + 1], stored.rgba[i], stored.rgba[i + 3]});
    }
    std::string error;
    ASSERT_TRUE(platform::imaging::ApplyOrientation(image, orientation, error)) << error;
    const bool known = orientation >= 1 && orientation <= 8;
    // Unknown values look up entry 1, because entry 0 has no rows to measure and 9 is past the end
    // of the table.
    EXPECT_TRUE(imaging_test::ShowsRows(image, kShownRows[known ? orientation : 1], 1, 0)) << orientation;
  }
}

TEST(OrientationTest, TheExifOrientationIsReadInEitherByteOrderAndNonsenseIsIgnored) {
  for (bool bigEndian : {false, true}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      const Bytes exif = ExifBlock(orientation, bigEndian);
      EXPECT_EQ(platform::imaging::ExifOrientation(exif.data(), exif.size()), orientation);
      // The same block without its "Exif" marker, as WebP files store it.
      EXPECT_EQ(platform::imaging::ExifOrientation(exif.data() + 6, exif.size() - 6), orientation);
    }
  }
  const Bytes zero = ExifBlock(0, false), nine = ExifBlock(9, true);
  // Twenty bytes hold the marker (6), the TIFF header (8), the entry count (2) and 4 bytes of the
  // entry, so the data ends before the value at byte 24.
  const Bytes cut(zero.begin(), zero.begin() + 20);
  for (const Bytes& bad : {zero, nine, cut, Bytes{}}) {
    EXPECT_EQ(platform::imaging::ExifOrientation(bad.data(), bad.size()), 1);
  }
}

class UprightFileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder_ + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Load opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs while the fixture is constructed, so the folder exists before a test writes to it; the
  // process id keeps parallel runs out of each other's files.
  std::string folder_ = [] {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("vellora-upright-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
    return path;
  }();
};

// Eight JPEG photographs of 3 x 2 blocks, one per orientation: each stands as worked out by
// hand when asked to, and as stored when not.
TEST_F(UprightFileTest, JpegPhotographsStandAsTheirExifSays) {
  // JPEG transforms 8 x 8 squares, so each label of the 24 x 16 picture fills a square of its own
  // and is sampled well inside it.
  constexpr int kBlock = 8;
  imaging_test::JpegOptions quality;
  quality.quality = 98;
  const Bytes stored = imaging_test::EncodeJpeg(imaging_test::LabelledPicture(kShownRows[1], kBlock), quality);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Odd orientations are written big-endian and even ones little-endian, so both byte orders
    // pass through Load.
    const std::string path =
        Write("photo" + std::to_string(orientation) + ".jpg", WithExifSegment(stored, ExifBlock(orientation, orientation % 2)));
    CxImage upright;
    upright.SetUpright(true);
    ASSERT_TRUE(upright.Load(path.c_str())) << upright.GetLastError();
    // Any two label colours differ by 255 in at least one channel, so a tolerance of 24 absorbs
    // JPEG loss without confusing labels.
    EXPECT_TRUE(imaging_test::ShowsRows(Shown(upright), kShownRows[orientation], kBlock, 24)) << orientation;

    CxImage asStored;
    ASSERT_TRUE(asStored.Load(path.c_str())) << asStored.GetLastError();
    EXPECT_TRUE(imaging_test::ShowsRows(Shown(asStored), kShownRows[1], kBlock, 24)) << orientation;
  }
}

TEST(OrientationTest, TiffAndWebpPicturesStandAsTheirFilesSay) {
  const imaging_test::RgbaPicture stored = imaging_test::LabelledPicture(kShownRows[1], 1);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    imaging_test::TiffOptions tiffOptions;
    tiffOptions.orientation = orientation;
    const Bytes tiff = imaging_test::EncodeTiff(stored, tiffOptions);
    const Bytes webp = WebpWithExif(stored, ExifBlock(orientation, true));
    for (const Bytes* file : {&tiff, &webp}) {
      CxImage image;
      image.SetUpright(true);
      ASSERT_TRUE(image.Decode(file->data(), file->size())) << image.GetLastError();
      // Nothing is lost in these two files, so single-pixel blocks must match exactly.
      EXPECT_TRUE(imaging_test::ShowsRows(Shown(image), kShownRows[orientation], 1, 0))
          << (file == &tiff ? "TIFF " : "WebP ") << orientation;
    }
  }
}

}  // namespace
