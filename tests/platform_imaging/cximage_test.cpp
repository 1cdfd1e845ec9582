/*
 * Feeds encoded pictures, made by the support encoders or written out byte by byte, to CxImage
 * through a file or from memory, and judges the result by drawing it into a memory context and
 * reading the pixels back. The expected pixels come from the source picture, from a reference
 * computed here, or from the same bytes taken along another path. Much of it turns on lazy
 * decoding: loading fixes the size, while pixels are decoded when Draw, Stretch or Resample first
 * needs them, so a test that wants a whole decode has to draw before it resamples. Broken input
 * must leave an empty picture with a reason, refused arguments an unchanged one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

#include "imaging_test_support.h"
#include "platform/imaging/cximage.h"
#include "platform/imaging/resampler.h"

namespace imaging_test {
namespace {

using platform::imaging::PictureFormat;

// Returns the path under VELLORA_TEST_HOME, or /tmp when that is not set. A file already there
// under the same name is replaced, so a test may reuse a name once nothing reads the old contents
// any more.
std::string WriteFile(const std::string& name, const Bytes& bytes) {
  const char* home = std::getenv("VELLORA_TEST_HOME");
  const std::filesystem::path path = std::filesystem::path(home ? home : "/tmp") / name;
  // The stream is a temporary, closed at the end of this statement, so the bytes are all in the
  // file before a reader opens the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// The picture drawn at its own size into a fresh context, read back pixel by pixel.
RgbaPicture DrawnPixels(CxImage& image) {
  const int width = static_cast<int>(image.GetWidth()), height = static_cast<int>(image.GetHeight());
  BitmapContext target(width, height);
  // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After a
  // failed draw the untouched context is read back and the caller's comparison goes on.
  EXPECT_TRUE(image.Draw(target.dc(), 0, 0));
  RgbaPicture drawn{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = PixelOf(target.dc(), x, y);
      std::uint8_t* p = drawn.At(x, y);
      p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g), p[2] = static_cast<std::uint8_t>(c.b);
      // Alpha is set rather than read, so comparing two results compares their colours alone.
      p[3] = 255;
    }
  }
  return drawn;
}

// A 2 x 1 true-colour Targa (bottom-up: descriptor 0), a 16 x 2 WBMP, a 2 x 2 24-bit BMP.
Bytes TinyTarga() { return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 255, 0, 0, 0, 0, 255}; }
// Two zero header bytes, width 16, height 2, then one bit per pixel: 16 pixels take 2 bytes, so
// the two rows are the last four bytes.
Bytes TinyWbmp() { return {0, 0, 16, 2, 0xFF, 0x00, 0x00, 0xFF}; }
Bytes TinyBmp() {
  // The file size 70 is the 54 header bytes plus two rows of 8. These 30 bytes run up to the bit
  // depth; the resize below fills the remaining 24 header bytes with zeros, which also means no
  // compression.
  Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  bmp.resize(54, 0);
  // Bottom row first: blue, green; then the top row: red, white. Rows padded to 8 bytes.
  bmp.insert(bmp.end(), {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0});
  return bmp;
}

TEST(CxImage, RecognisesEveryFormatByItsBytesWhateverTheName) {
  const RgbaPicture picture = Quadrants(16, 16);
  struct Case {
    const char* name;  // deliberately the wrong extension
    Bytes bytes;
    PictureFormat format;
    int width, height;
  };
  // JPEG 2000 appears twice, as a bare codestream and inside its box format, because the two begin
  // with different bytes yet must give the same type.
  const std::vector<Case> cases = {
      {"jpeg.gif", EncodeJpeg(picture), PictureFormat::Jpeg, 16, 16},
      {"png.jpg", EncodePng(picture), PictureFormat::Png, 16, 16},
      {"tiff.png", EncodeTiff(picture), PictureFormat::Tiff, 16, 16},
      {"gif.bmp", EncodeGif(picture), PictureFormat::Gif, 16, 16},
      {"codestream.tif", EncodeJpeg2000(picture), PictureFormat::Jpeg2000, 16, 16},
      {"jp2.pcx", EncodeJpeg2000(picture, {.boxes = true}), PictureFormat::Jpeg2000, 16, 16},
      {"bmp.tga", TinyBmp(), PictureFormat::Bmp, 2, 2},
      {"tga.png", TinyTarga(), PictureFormat::Tga, 2, 1},
      {"wbmp.jpg", TinyWbmp(), PictureFormat::Wbmp, 16, 2},
  };
  for (const Case& c : cases) {
    CxImage image(WriteFile(c.name, c.bytes).c_str());
    ASSERT_TRUE(image.IsValid()) << c.name << ": " << image.GetLastError();
    EXPECT_EQ(image.GetType(), c.format) << c.name;
    EXPECT_EQ(image.GetWidth(), static_cast<DWORD>(c.width)) << c.name;
    EXPECT_EQ(image.GetHeight(), static_cast<DWORD>(c.height)) << c.name;
    EXPECT_STREQ(image.GetLastError(), "") << c.name;
  }
  // The four pixels all differ, so a vertical flip, a mirrored row or exchanged red and blue would
  // show in the checks below.
  CxImage bmp(WriteFile("bmp.tga", TinyBmp()).c_str());
  const RgbaPicture drawn = DrawnPixels(bmp);
  EXPECT_EQ(PixelOf(drawn, 0, 0), (Colour{255, 0, 0, 255})) << "the reader's rows arrive top down";
  EXPECT_EQ(PixelOf(drawn, 1, 0), (Colour{255, 255, 255, 255}));
  EXPECT_EQ(PixelOf(drawn, 0, 1), (Colour{0, 0, 255, 255}));
  EXPECT_EQ(PixelOf(drawn, 1, 1), (Colour{0, 255, 0, 255}));
}

TEST(CxImage, UndecodableFilesLeaveAnEmptyPictureWithAReason) {
  const Bytes mng = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 28, 'M', 'H', 'D', 'R'};
  // A JBIG picture header (no signature of its own): 1 plane, 64 x 64, 64-row stripes.
  const Bytes jbig = {0, 0, 1, 0, 0, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0, 64, 8, 0, 3, 0x08, 0xFF, 0x02};
  const Bytes jpeg = EncodeJpeg(SmoothPicture(40, 30));
  const Bytes png = EncodePng(SmoothPicture(40, 30));
  // The broken inputs range from formats that are not decoded, through good data cut short, to a
  // file with no bytes and one with just the start of a signature.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"movie.mng", mng},
      {"fax.jbg", jbig},
      {"cut.jpg", Truncated(jpeg, jpeg.size() * 3 / 4)},
      {"cut.png", Truncated(png, png.size() - 12)},  // just the end chunk missing
      {"empty.png", {}},
      {"text.gif", {'G', 'I', 'F', '?'}},
  };
  for (const auto& [name, bytes] : cases) {
    CxImage image;
    // The picture first holds a good JPEG, so the checks after the failed Load also prove that
    // nothing of the earlier picture survives: no size, nothing to draw, nothing to resample.
    ASSERT_TRUE(image.Decode(jpeg.data(), jpeg.size()));
    EXPECT_FALSE(image.Load(WriteFile(name, bytes).c_str())) << name;
    EXPECT_FALSE(image.IsValid()) << name;
    EXPECT_EQ(image.GetWidth(), 0u) << name;
    EXPECT_STRNE(image.GetLastError(), "") << name;
    BitmapContext target(4, 4);
    EXPECT_FALSE(image.Draw(target.dc(), 0, 0)) << name;
    EXPECT_FALSE(image.Resample(2, 2)) << name;
  }
  CxImage missing;
  EXPECT_FALSE(missing.Load(WriteFile("", {}).c_str())) << "a folder is no picture";
  EXPECT_FALSE(missing.Load("/nonexistent/picture.jpg"));
  EXPECT_STRNE(missing.GetLastError(), "");
}

TEST(CxImage, DecodesABuiltInJpegFromMemory) {
  const RgbaPicture picture = Quadrants(200, 150);
  const Bytes resource = EncodeJpeg(picture, {.quality = 90});
  CxImage image;
  ASSERT_TRUE(image.Decode(resource.data(), resource.size())) << image.GetLastError();
  EXPECT_EQ(image.GetWidth(), 200u);
  EXPECT_EQ(image.GetHeight(), 150u);
  const RgbaPicture drawn = DrawnPixels(image);
  // One point well inside each quadrant, away from the colour borders where JPEG smears. The
  // tolerance of 8 allows for the remaining loss.
  for (auto [x, y] : {std::pair{10, 10}, std::pair{190, 10}, std::pair{10, 140}, std::pair{190, 140}}) {
    EXPECT_TRUE(Near(PixelOf(drawn, x, y), PixelOf(picture, x, y), 8)) << x << "," << y;
  }
}

// Mean absolute difference of `drawn` from the exact area average of `original` at its size.
double ErrorAgainstAreaAverage(const RgbaPicture& drawn, const RgbaPicture& original) {
  const int width = drawn.width, height = drawn.height;
  // Source pixels per target pixel. From 640 to 300 columns sx is 2.133, so target column 1 covers
  // 2.133 to 4.267: source columns 2, 3 and 4 with weights 0.867, 1 and 0.267.
  const double sx = static_cast<double>(original.width) / width, sy = static_cast<double>(original.height) / height;
  double total = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0}, area = 0;
      // The end is capped at the last source row because (y + 1) * sy can round to slightly more
      // than the height, and ceil would then step one row outside the picture. The columns below
      // are capped likewise.
      for (int j = static_cast<int>(y * sy); j < std::min(original.height, static_cast<int>(std::ceil((y + 1) * sy))); ++j) {
        const double h = std::min(j + 1.0, (y + 1) * sy) - std::max<double>(j, y * sy);
        for (int i = static_cast<int>(x * sx); i < std::min(original.width, static_cast<int>(std::ceil((x + 1) * sx))); ++i) {
          const double w = std::min(i + 1.0, (x + 1) * sx) - std::max<double>(i, x * sx);
          for (int c = 0; c < 3; ++c) sum[c] += w * h * original.At(i, j)[c];
          area += w * h;
        }
      }
      // Dividing by the summed weights keeps the average right at the edges too. The average is
      // not rounded while the drawn value is a whole number, so even a perfectly rounded result
      // can be off by up to 0.5.
      for (int c = 0; c < 3; ++c) total += std::abs(drawn.At(x, y)[c] - sum[c] / area);
    }
  }
  return total / (3.0 * width * height);
}

// Plain two-tap bilinear interpolation, the classic way to shrink a picture.
RgbaPicture PlainBilinear(const RgbaPicture& source, int width, int height) {
  RgbaPicture out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  const double sx = static_cast<double>(source.width) / width, sy = static_cast<double>(source.height) / height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Maps the centre of the target pixel into the source. From 640 to 160 columns, x = 0 gives
      // 0.5 * 4 - 0.5 = 1.5: columns 1 and 2 count half each, while 0 and 3 are ignored. That loss
      // of detail is what makes this the worse reference.
      const double cx = std::clamp((x + 0.5) * sx - 0.5, 0.0, source.width - 1.0);
      const double cy = std::clamp((y + 0.5) * sy - 0.5, 0.0, source.height - 1.0);
      const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
      // At the last column or row the second tap falls back onto the first, so the lookup stays
      // inside the picture.
      const int x1 = std::min(x0 + 1, source.width - 1), y1 = std::min(y0 + 1, source.height - 1);
      const double fx = cx - x0, fy = cy - y0;
      for (int c = 0; c < 4; ++c) {
        const double top = source.At(x0, y0)[c] * (1 - fx) + source.At(x1, y0)[c] * fx;
        const double bottom = source.At(x0, y1)[c] * (1 - fx) + source.At(x1, y1)[c] * fx;
        out.At(x, y)[c] = static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
  return out;
}

// A smooth picture with fine detail: what a photograph looks like to a resampler.
RgbaPicture DetailedPicture(int width, int height) {
  RgbaPicture picture = SmoothPicture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // Adds -18, -6, 6 or 18. The pattern repeats after 8 columns and 12 rows, and each channel
        // is one step further along, so the stripes differ in colour as well as in brightness.
        const int stripe = ((x / 2 + y / 3 + c) % 4) * 12 - 18;
        picture.At(x, y)[c] = static_cast<std::uint8_t>(std::clamp(picture.At(x, y)[c] + stripe, 0, 255));
      }
  return picture;
}

TEST(CxImage, LazyJpegReducesAtLeastAsWellAsAFullDecode) {
  const RgbaPicture original = DetailedPicture(640, 480);
  for (bool subsample : {false, true}) {
    const Bytes bytes = EncodeJpeg(original, {.quality = 90, .subsample = subsample});
    CxImage full;
    ASSERT_TRUE(full.Decode(bytes.data(), bytes.size()));
    // Drawing makes `full` decode all its pixels. The copies taken from it below are therefore
    // resampled from the complete picture and not by the reduced JPEG decode.
    const RgbaPicture fullPixels = DrawnPixels(full);
    // Reductions to 1/2, 1/4 and 1/8 with room to average, to exactly 1/4, and one where 1/4
    // would be barely larger than the target.
    for (auto [width, height] : {std::pair{300, 225}, std::pair{160, 120}, std::pair{150, 112}, std::pair{70, 52}}) {
      CxImage lazy;
      ASSERT_TRUE(lazy.Decode(bytes.data(), bytes.size()));
      EXPECT_EQ(lazy.GetWidth(), 640u) << "the real size, before any pixel is decoded";
      ASSERT_TRUE(lazy.Resample(width, height));
      EXPECT_EQ(lazy.GetWidth(), static_cast<DWORD>(width));
      EXPECT_EQ(lazy.GetHeight(), static_cast<DWORD>(height));
      // Resample replaces the picture it is called on, so a copy is shrunk and `full` keeps its
      // 640 x 480 for the next target size.
      CxImage fullResampled = full;
      ASSERT_TRUE(fullResampled.Resample(width, height));

      // All three errors are measured against the picture before compression, so they share the
      // loss of the JPEG itself and differ by the way of shrinking.
      const double lazyError = ErrorAgainstAreaAverage(DrawnPixels(lazy), original);
      const double areaError = ErrorAgainstAreaAverage(DrawnPixels(fullResampled), original);
      const double bilinearError = ErrorAgainstAreaAverage(PlainBilinear(fullPixels, width, height), original);
      // The reduced decode may be at most half a level worse than averaging the full decode, and
      // must be strictly better than the two-tap method.
      EXPECT_LE(lazyError, areaError + 0.5) << width << "x" << height << (subsample ? " 4:2:0" : " 4:4:4");
      EXPECT_LT(lazyError, bilinearError) << width << "x" << height << (subsample ? " 4:2:0" : " 4:4:4");
    }
  }
}

// Resampling while decoding (the lazy path) gives exactly what resampling the whole decoded
// picture gives, wherever the same pixels go in.
TEST(CxImage, StreamedResampleEqualsResamplingTheWholePicture) {
  const RgbaPicture picture = TranslucentPicture(90, 70);
  struct Case {
    const char* what;
    Bytes bytes;
    long width, height;
  };
  // The cases are chosen so that both paths start from the same pixels. A reduced JPEG is absent
  // because its smaller decode feeds other pixels in; the test above bounds that difference
  // instead.
  const std::vector<Case> cases = {
      {"PNG reduced", EncodePng(picture, {.kind = PngKind::Rgba}), 31, 23},
      {"interlaced PNG reduced", EncodePng(picture, {.kind = PngKind::Rgba, .interlaced = true}), 31, 23},
      {"PNG enlarged", EncodePng(picture), 200, 150},
      {"JPEG enlarged (no DCT reduction)", EncodeJpeg(picture), 130, 71},
  };
  for (const Case& c : cases) {
    CxImage streamed, whole;
    ASSERT_TRUE(streamed.Decode(c.bytes.data(), c.bytes.size())) << c.what;
    ASSERT_TRUE(whole.Decode(c.bytes.data(), c.bytes.size())) << c.what;
    // One pixel of room is enough to trigger the decode, so `whole` takes the other path from
    // `streamed`.
    BitmapContext scratch(1, 1);
    ASSERT_TRUE(whole.Draw(scratch.dc(), 0, 0)) << c.what;  // decodes it whole
    ASSERT_TRUE(streamed.Resample(c.width, c.height)) << c.what;
    ASSERT_TRUE(whole.Resample(c.width, c.height)) << c.what;
    const RgbaPicture a = DrawnPixels(streamed), b = DrawnPixels(whole);
    EXPECT_EQ(a.rgba, b.rgba) << c.what;

    // Stretch streams the same way, into the visible window only.
    CxImage stretched;
    ASSERT_TRUE(stretched.Decode(c.bytes.data(), c.bytes.size()));
    // The window cuts off 3 columns on the left and 2 on the right, 2 rows above and 2 below. For
    // 31 x 23 the context is 26 x 19, and its last pixel (25, 18) shows picture pixel (28, 20).
    BitmapContext target(static_cast<int>(c.width) - 5, static_cast<int>(c.height) - 4);
    ASSERT_TRUE(stretched.Stretch(target.dc(), -3, -2, c.width, c.height));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 7}, std::pair{static_cast<int>(c.width) - 6, static_cast<int>(c.height) - 5}}) {
      EXPECT_EQ(PixelOf(target.dc(), x, y), PixelOf(b, x + 3, y + 2)) << c.what << " at " << x << "," << y;
    }
  }
}

// Pixels with noise everywhere: they compress badly, so the JPEG is several times larger than
// the pieces in which a file is read.
RgbaPicture NoisyPicture(int width, int height) {
  RgbaPicture picture = SmoothPicture(width, height);
  // A fixed start value gives the same noise on each run, so the compressed size and the pixels
  // are repeatable.
  std::uint32_t state = 7;
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    // The arithmetic wraps at 32 bits by design. The top five bits are used, 0 to 31, because the
    // low bits of such a generator repeat quickly; the XOR changes the low five bits of a channel
    // and leaves its rough brightness.
    state = state * 1664525u + 1013904223u;
    picture.rgba[i] = static_cast<std::uint8_t>(picture.rgba[i] ^ (state >> 27));
  }
  return picture;
}

// The JPEG with a comment segment of the largest size right after its start marker.
Bytes WithLargestComment(const Bytes& jpeg) {
  // The first two bytes are the start marker, which has to stay in front. The segment's length
  // field 0xFFFF counts its own two bytes, leaving 65533 for the text. With its marker the segment
  // is 65537 bytes long, so the picture's own headers begin beyond the first 65536.
  Bytes bytes(jpeg.begin(), jpeg.begin() + 2);
  bytes.insert(bytes.end(), {0xFF, 0xFE, 0xFF, 0xFF});
  bytes.insert(bytes.end(), 65533, 'c');
  bytes.insert(bytes.end(), jpeg.begin() + 2, jpeg.end());
  return bytes;
}

// What the kit gets from the bytes in memory: the picture resampled, and decoded whole.
struct DecodedForms {
  RgbaPicture resampled;
  RgbaPicture whole;
};

// Two objects decode the same bytes because Resample would leave nothing of the full size behind,
// and because a whole decode beforehand would keep the resampled one off the reduced path.
DecodedForms FromMemory(const Bytes& bytes, long width, long height) {
  CxImage resampled, whole;
  EXPECT_TRUE(resampled.Decode(bytes.data(), bytes.size()));
  EXPECT_TRUE(whole.Decode(bytes.data(), bytes.size()));
  EXPECT_TRUE(resampled.Resample(width, height));
  return {DrawnPixels(resampled), DrawnPixels(whole)};
}

// A JPEG file is read a piece at a time while it decodes; the pixels are those of the same bytes
// decoded from memory, wherever the pieces end.
TEST(CxImage, JpegFilesDecodeAsTheirBytesDoInMemory) {
  const Bytes noisy = EncodeJpeg(NoisyPicture(500, 400), {.quality = 98});
  ASSERT_GT(noisy.size(), 3u * 65536) << "the compressed data spans several pieces";
  Bytes trailing = EncodeJpeg(SmoothPicture(120, 80));
  // More than 65536 bytes, so the data after the end marker fills over a whole piece of its own.
  trailing.insert(trailing.end(), 70000, 0x00);  // what some cameras append after the end marker
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"large", noisy},
      {"a header longer than one piece", WithLargestComment(EncodeJpeg(SmoothPicture(120, 80)))},
      {"bytes after the end marker", trailing},
  };
  for (const Case& c : cases) {
    // The name is shared by all cases: the images of one round are destroyed before the next round
    // overwrites the file they read from.
    const std::string path = WriteFile("streamed.jpg", c.bytes);
    CxImage probe(path.c_str());
    ASSERT_TRUE(probe.IsValid()) << c.what << ": " << probe.GetLastError();
    // Whole-number division, so 500 x 400 becomes 166 x 133 and 120 x 80 becomes 40 x 26.
    const long width = probe.GetWidth() / 3, height = probe.GetHeight() / 3;  // a reduced decode
    const DecodedForms expected = FromMemory(c.bytes, width, height);

    CxImage resampled(path.c_str()), whole(path.c_str());
    ASSERT_TRUE(resampled.Resample(width, height)) << c.what << ": " << resampled.GetLastError();
    EXPECT_EQ(DrawnPixels(resampled).rgba, expected.resampled.rgba) << c.what;
    EXPECT_EQ(DrawnPixels(whole).rgba, expected.whole.rgba) << c.what;
  }
}

TEST(CxImage, JpegFileCutBeforeOrAfterLoadingFailsCleanly) {
  const Bytes bytes = EncodeJpeg(NoisyPicture(300, 200));
  const std::string path = WriteFile("cut.jpg", Truncated(bytes, bytes.size() / 2));
  CxImage cut(path.c_str());
  // The missing end is already noticed while loading, before any pixel is asked for.
  EXPECT_FALSE(cut.IsValid());
  EXPECT_STREQ(cut.GetLastError(), "JPEG data ends early");

  // Shortened by another program between loading and decoding: the decode fails, the
  // picture empties, nothing is read past what is there.
  const std::string later = WriteFile("cut-later.jpg", bytes);
  CxImage image(later.c_str());
  ASSERT_TRUE(image.IsValid()) << image.GetLastError();
  // Shortens the very file the image was loaded from, without replacing it, so the decode that
  // Resample starts meets the early end.
  ASSERT_EQ(::truncate(later.c_str(), static_cast<off_t>(bytes.size() / 3)), 0);
  EXPECT_FALSE(image.Resample(100, 66));
  EXPECT_FALSE(image.IsValid());
  EXPECT_STRNE(image.GetLastError(), "");
}

TEST(CxImage, CopyOfALoadedJpegDecodesAfterTheOriginalIsGone) {
  const Bytes bytes = EncodeJpeg(Quadrants(32, 32));
  const std::string path = WriteFile("copied.jpg", bytes);
  // Held in an optional so that the original can be destroyed at a chosen moment. The copy is
  // taken before any pixel is decoded, so it has to keep the source of the bytes alive by itself.
  std::optional<CxImage> original(std::in_place, path.c_str());
  ASSERT_TRUE(original->IsValid());
  CxImage copy = *original;
  original.reset();
  ASSERT_EQ(std::remove(path.c_str()), 0);  // the open file stays readable
  ASSERT_TRUE(copy.Resample(16, 16)) << copy.GetLastError();
  const RgbaPicture pixels = DrawnPixels(copy);
  EXPECT_TRUE(Near(PixelOf(pixels, 2, 2), Colour{255, 0, 0, 255}, 8));
  EXPECT_TRUE(Near(PixelOf(pixels, 13, 13), Colour{255, 255, 255, 255}, 8));
}

TEST(CxImage, ResampleRefusesBadArgumentsAndKeepsThePicture) {
  const Bytes bytes = EncodePng(Quadrants(20, 10));
  CxImage image;
  ASSERT_TRUE(image.Decode(bytes.data(), bytes.size()));
  // Zero and negative sizes, a mode other than 0, one side that is too long, and 20000 x 20000,
  // where the sides are far shorter than that but the product is 400 million pixels. A refusal
  // must not empty the picture as a failed decode does.
  for (auto [width, height, mode] : {std::tuple{0, 5, 0}, std::tuple{5, -1, 0}, std::tuple{10, 5, 1},
                                     std::tuple{1 << 21, 1, 0}, std::tuple{20000, 20000, 0}}) {
    EXPECT_FALSE(image.Resample(width, height, mode)) << width << "x" << height << " mode " << mode;
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 20u);
  }
  EXPECT_TRUE(image.Resample(20, 10)) << "its own size changes nothing";
  ASSERT_TRUE(image.Resample(10, 5));
  const RgbaPicture drawn = DrawnPixels(image);
  EXPECT_EQ(PixelOf(drawn, 0, 0), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(PixelOf(drawn, 9, 4), (Colour{255, 255, 255, 255}));
}

TEST(CxImage, DrawIsClippedToTheContext) {
  const RgbaPicture picture = TranslucentPicture(30, 20);
  RgbaPicture opaque = picture;
  // Without alpha nothing is blended, so the drawn colours can be compared with the source
  // exactly.
  for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
  const Bytes bytes = EncodePng(opaque);
  CxImage image;
  ASSERT_TRUE(image.Decode(bytes.data(), bytes.size()));
  BitmapContext target(10, 10);
  target.Fill(RGB(1, 2, 3), 10, 10);
  // Context pixel (x, y) shows picture pixel (x + 5, y - 4): (0, 4) shows (5, 0) and (9, 9) shows
  // (14, 5), while the rows above 4 keep the fill colour.
  ASSERT_TRUE(image.Draw(target.dc(), -5, 4));
  EXPECT_EQ(PixelOf(target.dc(), 0, 3), (Colour{1, 2, 3, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 0, 4), PixelOf(opaque, 5, 0));
  EXPECT_EQ(PixelOf(target.dc(), 9, 9), PixelOf(opaque, 14, 5));
  EXPECT_TRUE(image.Draw(target.dc(), 100, 100)) << "nothing visible is no failure";
  HDC screen = GetDC(nullptr);
  EXPECT_FALSE(image.Draw(screen, 0, 0)) << "the screen context has no memory";
  ReleaseDC(nullptr, screen);
}

TEST(CxImage, StretchFillsOnlyItsRectangle) {
  const Bytes bytes = EncodePng(Quadrants(8, 8));
  CxImage image;
  ASSERT_TRUE(image.Decode(bytes.data(), bytes.size()));
  BitmapContext target(40, 40);
  target.Fill(RGB(9, 9, 9), 40, 40);
  // Right and bottom are exclusive, so the picture covers 10 to 29 in both directions and pixel 30
  // keeps the fill colour.
  ASSERT_TRUE(image.Stretch(target.dc(), RECT{10, 10, 30, 30}));
  EXPECT_EQ(PixelOf(target.dc(), 9, 9), (Colour{9, 9, 9, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 30, 30), (Colour{9, 9, 9, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 10, 10), (Colour{255, 0, 0, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 29, 10), (Colour{0, 255, 0, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 10, 29), (Colour{0, 0, 255, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 29, 29), (Colour{255, 255, 255, 255}));
  EXPECT_EQ(image.GetWidth(), 8u) << "Stretch leaves the picture as it is";

  // Mostly outside the context: only the visible corner is computed and drawn.
  ASSERT_TRUE(image.Stretch(target.dc(), -1000000, -1000000, 1000010, 1000010));
  // The target ends at -1000000 + 1000010 = 10, exclusive. Pixel (9, 9) is thus the picture's last
  // one, white, and (10, 10) still holds the red of the earlier call.
  EXPECT_EQ(PixelOf(target.dc(), 9, 9), (Colour{255, 255, 255, 255}));
  EXPECT_EQ(PixelOf(target.dc(), 10, 10), (Colour{255, 0, 0, 255}));
  EXPECT_FALSE(image.Stretch(target.dc(), 0, 0, 10, 10, 0x00EE0086)) << "only SRCCOPY";
  EXPECT_FALSE(image.Stretch(target.dc(), 0, 0, 0, 10));
}

TEST(CxImage, PicturesWithAlphaBlendOntoTheContext) {
  RgbaPicture picture = Quadrants(4, 4);
  // 128 of 255 is about half cover; the pixel at (0, 0) is then made fully transparent.
  for (std::size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 128;
  picture.At(0, 0)[3] = 0;
  const Bytes bytes = EncodePng(picture, {.kind = PngKind::Rgba});
  CxImage image;
  ASSERT_TRUE(image.Decode(bytes.data(), bytes.size()));
  BitmapContext target(8, 8);
  target.Fill(RGB(0, 0, 200), 8, 8);
  ASSERT_TRUE(image.Draw(target.dc(), 0, 0));
  EXPECT_EQ(PixelOf(target.dc(), 0, 0), (Colour{0, 0, 200, 255})) << "fully transparent";
  // Red is 255 * 128 / 255 = 128, and blue keeps 200 * 127 / 255 = 99.6, rounded to 100. Half
  // white below adds 128 to that same remainder: 227.6, rounded to 228.
  EXPECT_EQ(PixelOf(target.dc(), 1, 0), (Colour{128, 0, 100, 255})) << "half red over blue";
  ASSERT_TRUE(image.Stretch(target.dc(), 4, 0, 4, 8));
  EXPECT_EQ(PixelOf(target.dc(), 7, 7), (Colour{128, 128, 228, 255})) << "half white over blue";

  // Into a 16-bit surface: blended, then reduced to 5-6-5.
  std::vector<std::uint16_t> surface(16, 0x001F);  // blue 31
  // The context draws straight into the vector, 4 x 4 pixels in rows of 8 bytes, so the vector has
  // to outlive it and can be read directly afterwards.
  HDC dc = platform::gdi::CreateMemoryDC({reinterpret_cast<std::uint8_t*>(surface.data()), 4, 4, 8,
                                          platform::gdi::PixelLayout::Rgb565});
  ASSERT_TRUE(image.Draw(dc, 0, 0));
  EXPECT_EQ(surface[0], 0x001F);
  // Index 3 is the top right pixel. Green 128 becomes 32 in six bits; the blue 31 counts as 255,
  // its half 127 becomes 15 in five bits.
  EXPECT_EQ(surface[3], (0 << 11) | (32 << 5) | 15) << "half green over blue";
  DeleteDC(dc);
}

TEST(CxImage, JpegWhosePixelsCannotBeDecodedEmptiesThePictureWhenNeeded) {
  Bytes bytes = EncodeJpeg(SmoothPicture(64, 64), {.progressive = true});
  // The second scan becomes an invalid progressive scan (spectral start 0 with an end > 0).
  int scans = 0;
  // Finds the second start-of-scan marker, FF DA. Two length bytes follow it, then the component
  // count at i + 4 and two bytes per component, so with one component the spectral start and end
  // are at i + 7 and i + 8.
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA && ++scans == 2) {
      const std::size_t components = bytes[i + 4];
      bytes[i + 5 + 2 * components] = 0;
      bytes[i + 6 + 2 * components] = 63;
      break;
    }
  }
  // Makes sure a second scan was there to be changed; otherwise the picture would still be sound
  // and the failure expected below would mean nothing.
  ASSERT_EQ(scans, 2);
  CxImage image;
  ASSERT_TRUE(image.Decode(bytes.data(), bytes.size())) << "the header is sound";
  EXPECT_EQ(image.GetWidth(), 64u);
  // The first call that needs pixels runs into the bad scan. The size was known until then, but
  // afterwards the picture is empty and carries a reason.
  EXPECT_FALSE(image.Resample(16, 16));
  EXPECT_FALSE(image.IsValid());
  EXPECT_STRNE(image.GetLastError(), "");
}

}  // namespace
}  // namespace imaging_test
