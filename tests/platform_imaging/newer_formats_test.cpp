// AVIF, HEIF, JPEG XL and SVG: pictures made by the libraries' own encoders come back, the
// files' own orientation is applied, and hostile files fail quickly with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging_test_support.h"
#include "newer_format_encoders.h"
#include "orientation_cases.h"
#include "platform/imaging/child_decode.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_format.h"

namespace {

using imaging_test::Bytes;
using platform::imaging::DecodedImage;
using platform::imaging::DecodeFunction;
using platform::imaging::PictureFormat;

// Sets an environment variable for the rest of the scope, also when an ASSERT leaves the test
// early. Afterwards the variable is unset, whatever it held before. The name is kept as a pointer,
// so it must outlive the object, as a string literal does.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  ~ScopedVariable() { ::unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// A literal passed here ends at its first zero byte, so binary samples are written as Bytes
// instead.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The file with every 'ispe' box (a picture's stored size) claiming width x height.
Bytes WithSpatialExtent(Bytes bytes, std::uint32_t width, std::uint32_t height) {
  // After the four letters come four bytes of version and flags, then width at i + 8 and height at
  // i + 12; the bound keeps all 16 bytes inside the file. The numbers are big-endian: 1000000 is
  // written as 00 0F 42 40. Box lengths stay the same, so the file remains well formed apart from
  // its claim.
  for (std::size_t i = 0; i + 16 <= bytes.size(); ++i) {
    if (std::memcmp(&bytes[i], "ispe", 4) != 0) continue;
    for (int k = 0; k < 4; ++k) {
      bytes[i + 8 + k] = static_cast<std::uint8_t>(width >> (24 - 8 * k));
      bytes[i + 12 + k] = static_cast<std::uint8_t>(height >> (24 - 8 * k));
    }
  }
  return bytes;
}

// The filler depends on the position alone, so a failing case can be repeated exactly. Byte 24,
// for example, becomes 0xA5 ^ 168 = 0x0D. Bytes before `from` keep the file recognisable.
Bytes Corrupted(Bytes bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
  return bytes;
}

// Each bad file fails with a reason and leaves no picture.
void ExpectEachFails(DecodeFunction decode, const std::vector<Bytes>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A new picture for each file, so that the emptiness check below cannot be influenced by an
    // earlier case.
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decode(files[i].data(), files[i].size(), image, error)) << "case " << i;
    EXPECT_FALSE(error.empty()) << "case " << i;
    EXPECT_TRUE(image.bgra.empty()) << "case " << i;
  }
}

TEST(NewerFormatsTest, EachFormatIsRecognisedByItsBytesAndOthersAreNot) {
  const imaging_test::RgbaPicture small = imaging_test::Quadrants(16, 16);
  struct Case {
    Bytes bytes;
    PictureFormat format;
  };
  // The second SVG has a byte order mark, a declaration, a comment, a document type and a
  // namespace prefix before the root's name. The last two samples guard against loose matching: an
  // svg element inside another root does not count, nor does a root whose name merely begins with
  // svg.
  const std::vector<Case> cases = {
      {imaging_test::EncodeAvif(small), PictureFormat::Avif},
      {imaging_test::EncodeHeic(small), PictureFormat::Heif},
      {imaging_test::EncodeJxl(small), PictureFormat::Jxl},
      {Text("<svg xmlns='http://www.w3.org/2000/svg'/>"), PictureFormat::Svg},
      {Text("\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- drawn -->\n<!DOCTYPE svg>\n<svg:svg xmlns:svg='x'>"),
       PictureFormat::Svg},
      // An MP4 video: an 'ftyp' box without a picture brand.
      {Bytes{0, 0, 0, 20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0, 'm', 'p', '4', '1'}, PictureFormat::Unknown},
      {Text("<html><body><svg></svg></body></html>"), PictureFormat::Unknown},
      {Text("<svgfoo/>"), PictureFormat::Unknown},
  };
  for (const Case& c : cases) {
    // An encoder that failed returns no bytes; stopping here tells that apart from a detection
    // mistake.
    ASSERT_FALSE(c.bytes.empty());
    // On failure the first 40 bytes at most are printed to identify the sample.
    EXPECT_EQ(platform::imaging::DetectPictureFormat(c.bytes.data(), c.bytes.size()), c.format)
        << std::string(c.bytes.begin(), c.bytes.begin() + std::min<std::size_t>(c.bytes.size(), 40));
  }
}

TEST(NewerFormatsTest, LosslessAvifAndJpegXlComeBackExactlyWithTheirAlpha) {
  const imaging_test::RgbaPicture picture = imaging_test::TranslucentPicture(12, 6);
  // Both files are lossless, so tolerance 0 is fair. It also shows that colours come back
  // unmultiplied by alpha, since premultiplied values would differ in the translucent pixels.
  for (const auto& [name, bytes, decode] :
       std::vector<std::tuple<std::string, Bytes, DecodeFunction>>{
           {"AVIF", imaging_test::EncodeAvif(picture), platform::imaging::DecodeAvif},
           {"JPEG XL", imaging_test::EncodeJxl(picture), platform::imaging::DecodeJxl}}) {
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decode(bytes.data(), bytes.size(), image, error)) << name << ": " << error;
    EXPECT_TRUE(image.hasAlpha) << name;
    EXPECT_TRUE(imaging_test::SamePixels(image, picture, 0)) << name;
  }
}

TEST(NewerFormatsTest, AHeicPhotographComesBackCloseToWhatWasEncoded) {
#if defined(__SANITIZE_THREAD__)
  // libde265 starts a worker thread in the decoding child; the thread sanitizer ends any child
  // of a process with threads that starts one.
  GTEST_SKIP() << "HEVC decoding starts a thread after fork, which the thread sanitizer refuses";
#endif
  const imaging_test::RgbaPicture picture = imaging_test::Quadrants(64, 48);
  const Bytes heic = imaging_test::EncodeHeic(picture);
  ASSERT_FALSE(heic.empty());
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::imaging::DecodeHeif(heic.data(), heic.size(), image, error)) << error;
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 48);
  EXPECT_FALSE(image.hasAlpha);
  // The quadrants' centres: red, green, blue, white.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{16, 12}, {48, 12}, {16, 36}, {48, 36}}) {
    EXPECT_TRUE(imaging_test::Near(imaging_test::PixelOf(image, x, y), imaging_test::PixelOf(picture, x, y), 16))
        << x << "," << y << ": " << imaging_test::ToString(imaging_test::PixelOf(image, x, y));
  }
}

// AVIF stores a rotation ('irot', quarter turns anticlockwise) and then a mirror ('imir').
TEST(NewerFormatsTest, AnAvifIsTurnedByItsRotationAndMirrorBoxes) {
  struct Case {
    int turns, mirror, orientation;
  };
  // Each row gives the turns, the mirror and the index in kShownRows that the result must match.
  // The order of the two steps shows in the last pair. Take rows AB, CD: one turn anticlockwise
  // gives BD, AC, and mirroring left and right then gives DB, CA, which is orientation 7.
  // Mirroring first would give AC, BD, which is orientation 5.
  const Case cases[] = {{-1, -1, 1}, {1, -1, 8}, {2, -1, 3}, {3, -1, 6},
                        {-1, 1, 2},  {-1, 0, 4}, {1, 1, 7},  {1, 0, 5}};
  const imaging_test::RgbaPicture stored = imaging_test::LabelledPicture(imaging_test::kShownRows[1], 1);
  for (const Case& c : cases) {
    // Lossless, so the labels can be compared at tolerance 0.
    const Bytes avif = imaging_test::EncodeAvif(stored, {true, c.turns, c.mirror});
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(platform::imaging::DecodeAvif(avif.data(), avif.size(), image, error)) << error;
    EXPECT_TRUE(imaging_test::ShowsRows(image, imaging_test::kShownRows[c.orientation], 1, 0))
        << "irot " << c.turns << " imir " << c.mirror;
  }
}

TEST(NewerFormatsTest, AJpegXlStandsAsItsHeaderSays) {
  const imaging_test::RgbaPicture stored = imaging_test::LabelledPicture(imaging_test::kShownRows[1], 1);
  // The stored pixels are the same in all eight files and the header field alone differs, so a
  // decoder that ignored it would pass for orientation 1 and fail for the others.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const Bytes jxl = imaging_test::EncodeJxl(stored, orientation);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(platform::imaging::DecodeJxl(jxl.data(), jxl.size(), image, error)) << error;
    EXPECT_TRUE(imaging_test::ShowsRows(image, imaging_test::kShownRows[orientation], 1, 0)) << orientation;
  }
}

// A JPEG XL size header claiming 2^30 x 2^30: a full header, then nothing.
Bytes JxlDeclaringHugeSize() {
  std::vector<bool> bits;
  // JPEG XL packs header fields from the lowest bit up, so `put` pushes bit 0 first.
  auto put = [&bits](std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bits.push_back(((value >> i) & 1) != 0);
  };
  put(0, 1);                // not a small size
  // The selector 3 picks the widest form, a 30-bit field holding the size minus one, so 2^30 - 1
  // means 2^30.
  put(3, 2), put((1u << 30) - 1, 30);  // height: 30 bits + 1
  put(0, 3);                // no fixed ratio: the width follows
  put(3, 2), put((1u << 30) - 1, 30);  // width: 30 bits + 1
  put(1, 1);                // all metadata default
  Bytes bytes{0xFF, 0x0A};
  // The fields add up to 69 bits, which take 9 bytes. With the two signature bytes and 16 zero
  // bytes behind them the file has 27 bytes.
  bytes.resize(2 + (bits.size() + 7) / 8 + 16, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    // Bit i goes to byte 2 + i / 8 at position i % 8: bit 10 sets mask 4 in byte 3.
    if (bits[i]) bytes[2 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  }
  return bytes;
}

TEST(NewerFormatsTest, HostileAvifHeifAndJpegXlFilesFailWithAReason) {
  const imaging_test::RgbaPicture picture = imaging_test::Quadrants(32, 32);
  const Bytes avif = imaging_test::EncodeAvif(picture, {false});
  const Bytes heic = imaging_test::EncodeHeic(picture);
  const Bytes jxl = imaging_test::EncodeJxl(picture);
  // An empty fixture would also be refused by the decoders, and the tests below would then pass
  // without testing anything.
  ASSERT_FALSE(avif.empty());
  ASSERT_FALSE(heic.empty());
  ASSERT_FALSE(jxl.empty());
  // The two claims differ in scale: 1000000 squared is 10^12 pixels, while 60000 squared is 3.6 *
  // 10^9, about 14 GB at four bytes each. The last entry is an empty file.
  ExpectEachFails(platform::imaging::DecodeAvif,
                  {WithSpatialExtent(avif, 1000000, 1000000), WithSpatialExtent(avif, 60000, 60000),
                   imaging_test::Truncated(avif, avif.size() / 2), Corrupted(avif, 24), {}});
  ExpectEachFails(platform::imaging::DecodeHeif,
                  {WithSpatialExtent(heic, 1000000, 1000000), WithSpatialExtent(heic, 60000, 60000),
                   imaging_test::Truncated(heic, heic.size() / 2), Corrupted(heic, heic.size() / 2), {}});
  // The declared size is in the codestream header here, so the huge claim comes from a header
  // built by hand instead of a patched box.
  ExpectEachFails(platform::imaging::DecodeJxl, {JxlDeclaringHugeSize(), imaging_test::Truncated(jxl, jxl.size() / 2),
                                                 Corrupted(jxl, 12), {}});
}

// 200 x 100 units: the left half red, the right half blue; the size it asks for is huge.
const char kTwoHalvesSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='50000' viewBox='0 0 200 100'>"
    "<rect width='100' height='100' fill='#f00'/><rect x='100' width='100' height='100' fill='#00f'/></svg>";

TEST(NewerFormatsTest, AnSvgIsDrawnAtTheScreenSizeInItsOwnProportions) {
  const Bytes svg = Text(kTwoHalvesSvg);
  DecodedImage image;
  std::string error;
  // The view box is twice as wide as high, so in 320 x 240 the width decides: 320 / 200 = 1.6, and
  // 100 * 1.6 = 160 rows. The width and height attributes affect neither the result's size nor its
  // memory.
  ASSERT_TRUE(platform::imaging::DecodeSvgAt(svg.data(), svg.size(), 320, 240, image, error)) << error;
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 160);
  // The two rectangles cover the whole view box, so no transparent pixel is left.
  EXPECT_FALSE(image.hasAlpha);
  // The halves meet at x = 160, far from both probes, so the colours must be exact.
  EXPECT_EQ(imaging_test::PixelOf(image, 10, 80), (imaging_test::Colour{255, 0, 0, 255}));
  EXPECT_EQ(imaging_test::PixelOf(image, 310, 80), (imaging_test::Colour{0, 0, 255, 255}));

  // No size and no view box: the whole screen; nothing drawn is transparent.
  const Bytes bare = Text("<svg xmlns='http://www.w3.org/2000/svg'><circle cx='5' cy='5' r='4' fill='#0f0'/></svg>");
  DecodedImage whole;
  ASSERT_TRUE(platform::imaging::DecodeSvgAt(bare.data(), bare.size(), 64, 48, whole, error)) << error;
  EXPECT_EQ(whole.width, 64);
  EXPECT_EQ(whole.height, 48);
  EXPECT_TRUE(whole.hasAlpha);
  // One unit is one pixel here, so (5, 5) lies inside the circle of radius 4 around that point and
  // (40, 40) far outside it.
  EXPECT_EQ(imaging_test::PixelOf(whole, 5, 5), (imaging_test::Colour{0, 255, 0, 255}));
  EXPECT_EQ(imaging_test::PixelOf(whole, 40, 40).a, 0);
}

TEST(NewerFormatsTest, HostileSvgFilesFailOrStopWithinTheBudget) {
  // One second of processor time keeps the test short. The variable must be set before the decodes
  // that are to observe it.
  const ScopedVariable cpu("VELLORA_DECODE_CPU_SECONDS", "1");
  // Entities that would expand to gigabytes of text.
  std::string laughs = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'lol'>";
  // Each entity repeats the one before it ten times, so a9 stands for 10^9 copies of a
  // three-letter word, about 3 GB from a file of a few hundred bytes.
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY a" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) laughs += "&a" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><svg xmlns='http://www.w3.org/2000/svg'><text>&a9;</text></svg>";
  // A thousand huge blurs, each over the whole picture.
  std::string blurs = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><filter id='f'>";
  // A filter step without an input takes the previous step's result, so the blurs form a chain and
  // cannot be skipped. The deviations run from 400 to 1399, which makes each step different.
  for (int i = 0; i < 1000; ++i) blurs += "<feGaussianBlur stdDeviation='" + std::to_string(400 + i) + "'/>";
  blurs += "</filter><rect width='10' height='10' filter='url(#f)'/></svg>";
  // The third file ends in the middle of a tag.
  const std::vector<Bytes> files = {Text(laughs), Text(blurs), Text("<svg xmlns='http://www.w3.org/2000/svg'><rect")};
  for (std::size_t i = 0; i < files.size(); ++i) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(platform::imaging::DecodeSvgAt(files[i].data(), files[i].size(), 4000, 4000, image, error)) << i;
    EXPECT_FALSE(error.empty()) << i;
    // The blurs are well-formed SVG, so they must be stopped by the time budget, and the message
    // must name the variable that raises it. The other two files need just some reason.
    if (i == 1) {
      EXPECT_NE(error.find("VELLORA_DECODE_CPU_SECONDS"), std::string::npos) << error;
    }
  }
}

TEST(NewerFormatsTest, AnSvgReadsNoFileOutsideItself) {
  // The fixture directory is joined into the text at compile time, so the link is an absolute path
  // to a file that exists.
  const Bytes svg = Text(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' viewBox='0 0 4 4'>"
      "<image width='4' height='4' xlink:href='file://" VELLORA_TEST_FIXTURES "/../../README.md'/></svg>");
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::imaging::DecodeSvgAt(svg.data(), svg.size(), 8, 8, image, error)) << error;
  // Alpha is the fourth byte of each pixel. Zero throughout means that nothing was drawn, although
  // the decode as a whole succeeds.
  for (std::size_t i = 3; i < image.bgra.size(); i += 4) ASSERT_EQ(image.bgra[i], 0);
}

TEST(NewerFormatsTest, ADecoderInAChildReportsItsCrashAndTheBudget) {
  DecodedImage image;
  std::string error;
  // The abort ends the child process alone; the test goes on and sees a normal failure. The return
  // type is spelled out because the body returns nothing from which bool could be deduced.
  EXPECT_FALSE(platform::imaging::DecodeInChild([](DecodedImage&, std::string&) -> bool { std::abort(); }, "test",
                                                image, error));
  EXPECT_EQ(error, "the test decoder crashed");

  // A decoder that fails in the ordinary way has its own reason carried back from the child
  // unchanged.
  EXPECT_FALSE(platform::imaging::DecodeInChild(
      [](DecodedImage&, std::string& reason) {
        reason = "no such picture";
        return false;
      },
      "test", image, error));
  EXPECT_EQ(error, "no such picture");

  // A picture that the child decoded but the budget cannot keep: 1024 x 1024 (4 MiB) in 1 MiB.
  const ScopedVariable memory("VELLORA_DECODE_MEMORY_MIB", "1");
  auto bigPicture = [](DecodedImage& picture, std::string&) {
    picture.width = picture.height = 1024;
    picture.bgra.assign(std::size_t{1024} * 1024 * 4, 0x80);
    return true;
  };
  EXPECT_FALSE(platform::imaging::DecodeInChild(bigPicture, "test", image, error));
  EXPECT_NE(error.find("VELLORA_DECODE_MEMORY_MIB"), std::string::npos) << error;
  // The same `image` went through all three failures, so none of them may have left pixels in it.
  EXPECT_TRUE(image.bgra.empty());
}

}  // namespace
