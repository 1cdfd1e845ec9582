// Hostile files against the whole kit: each is refused or decoded within the decode budget,
// special files are skipped at once, and a good picture after them still shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "hostile_pictures.h"
#include "imaging_test_support.h"
#include "platform/imaging/cximage.h"
#include "platform/imaging/decode_budget.h"

namespace imaging_test {
namespace {

constexpr long kScreenWidth = 1920;
constexpr long kScreenHeight = 1080;

// A folder of its own below the test program's private home, removed at the end.
class HostileFolder {
 public:
  HostileFolder() : path_(std::string(std::getenv("VELLORA_TEST_HOME")) + "/hostile/") {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~HostileFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  ~ScopedVariable() { ::unsetenv(name_); }

 private:
  const char* name_;
};

struct LoadOutcome {
  bool shown = false;
  long width = 0, height = 0;
  std::string error;
  std::string message;  // what went to standard error
};

// What the wallpaper does with a file: load it, and fit a picture larger than the screen.
LoadOutcome LoadAndFit(const std::string& path) {
  LoadOutcome outcome;
  testing::internal::CaptureStderr();
  CxImage image;
  bool loaded = image.Load(path.c_str());
  if (loaded && (image.GetWidth() > kScreenWidth || image.GetHeight() > kScreenHeight)) {
    long w = kScreenWidth, h = kScreenWidth * static_cast<long>(image.GetHeight()) / image.GetWidth();
    if (h > kScreenHeight) w = kScreenHeight * static_cast<long>(image.GetWidth()) / image.GetHeight(), h = kScreenHeight;
    loaded = image.Resample(std::max(w, 1L), std::max(h, 1L));
  }
  outcome.message = testing::internal::GetCapturedStderr();
  outcome.shown = loaded && image.IsValid();
  outcome.width = image.GetWidth();
  outcome.height = image.GetHeight();
  outcome.error = image.GetLastError();
  return outcome;
}

// Loads a file on a thread of its own; a load still blocked after `seconds` is released by
// opening the FIFO's other end, and reported.
LoadOutcome LoadWithin(const std::string& path, int seconds, bool& blocked) {
  auto load = std::async(std::launch::async, [path] {
    CxImage image;
    LoadOutcome outcome;
    outcome.shown = image.Load(path.c_str());
    outcome.error = image.GetLastError();
    return outcome;
  });
  blocked = load.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready;
  if (blocked) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return load.get();
}

TEST(HostileFolder, EachFileIsSkippedOrShownWithinTheBudgetAndTheGoodOneShows) {
  HostileFolder folder;
  hostile_pictures::WriteHostileFolder(folder.path());
  struct Expectation {
    const char* name;
    bool shown;
    bool overBudget;  // skipped with a line on standard error naming the file and the limit
    const char* reason;
  };
  const Expectation cases[] = {
      // Only the row the 1 x 1 screen shows is decoded.
      {"a-gif-huge-frame.gif", true, false, ""},
      {"b-jpeg-progressive.jpg", false, true, "512 MiB"},
      {"c-jpeg-progressive-cmyk.jpg", false, true, "512 MiB"},
      {"d-j2k-tiles.j2k", false, true, "512 MiB"},
      // Interlaced, so it is decoded whole before it is fitted: 600 MB.
      {"e-png-interlaced.png", false, true, "512 MiB"},
      {"f-junk.jpg", false, false, "unknown picture format"},
      {"h-socket.png", false, false, "not a regular file"},
      {"i-device.bmp", false, false, "not a regular file"},
      // Not searched through for its end: larger than a decode may hold.
      {"j-jpeg-endless.jpg", false, true, "512 MiB"},
  };
  for (const Expectation& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadOutcome outcome = LoadAndFit(folder.path() + c.name);
    EXPECT_EQ(outcome.shown, c.shown) << outcome.error;
    EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << outcome.error;
    if (c.overBudget) {
      EXPECT_EQ(outcome.message, "vellora: " + folder.path() + c.name +
                                     ": skipped, over the decode memory limit of 512 MiB (VELLORA_DECODE_MEMORY_MIB)\n");
    } else {
      EXPECT_EQ(outcome.message, "");
    }
  }

  bool blocked = false;
  const LoadOutcome fifo = LoadWithin(folder.path() + "g-fifo.jpg", 20, blocked);
  EXPECT_FALSE(blocked) << "the FIFO blocked the load";
  EXPECT_FALSE(fifo.shown);
  EXPECT_EQ(fifo.error, "not a regular file");

  const LoadOutcome good = LoadAndFit(folder.path() + hostile_pictures::kGoodPictureName);
  EXPECT_TRUE(good.shown) << good.error;
  EXPECT_EQ(good.width, hostile_pictures::kGoodPictureWidth);
  EXPECT_EQ(good.height, hostile_pictures::kGoodPictureHeight);
}

TEST(DecodeBudget, EnvironmentVariableRaisesAndLowersTheMemoryLimit) {
  // A progressive 1000 x 1000 picture keeps about 6 MB of coefficients while it decodes.
  const Bytes jpeg = EncodeJpeg(SmoothPicture(1000, 1000), {.progressive = true});
  auto decodes = [&jpeg] {
    CxImage image;
    testing::internal::CaptureStderr();
    const bool loaded = image.Decode(jpeg.data(), jpeg.size()) && image.Resample(100, 100);
    const std::string message = testing::internal::GetCapturedStderr();
    return loaded ? std::string() : message + image.GetLastError();
  };
  EXPECT_EQ(decodes(), "");
  {
    ScopedVariable small(platform::imaging::kDecodeMemoryVariable, "4");
    EXPECT_EQ(decodes(), "vellora: picture: skipped, over the decode memory limit of 4 MiB (VELLORA_DECODE_MEMORY_MIB)\n"
                         "over the decode memory limit of 4 MiB (VELLORA_DECODE_MEMORY_MIB)");
  }
  {
    ScopedVariable nonsense(platform::imaging::kDecodeMemoryVariable, "lots");  // ignored: the default holds
    EXPECT_EQ(decodes(), "");
  }
}

TEST(DecodeBudget, RaisedLimitLetsALargeProgressivePictureDecode) {
  // 4000 x 4000 progressive 4:4:4: 96 MB of coefficients, refused under 64 MiB.
  const Bytes jpeg = hostile_pictures::ProgressiveJpegDeclaring(4000, 4000, false);
  for (const auto& [limit, decodes] : {std::pair{"64", false}, std::pair{"256", true}}) {
    ScopedVariable budget(platform::imaging::kDecodeMemoryVariable, limit);
    CxImage image;
    testing::internal::CaptureStderr();
    const bool loaded = image.Decode(jpeg.data(), jpeg.size()) && image.Resample(400, 400);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded, decodes) << limit << " MiB: " << image.GetLastError();
  }
}

TEST(GifDecoder, RowsBelowTheScreenAreNeverDecoded) {
  // The frame's data ends after its first rows: a decoder that reads the rows the 1 x 1
  // screen cannot show would run out of data and fail.
  const Bytes gif = hostile_pictures::GifWithHugeFrame(65535, 65535, 3);
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(platform::imaging::DecodeGif(gif.data(), gif.size(), image, error)) << error;
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(PixelOf(image, 0, 0), (Colour{0x20, 0x20, 0x20, 255}));
}

}  // namespace
}  // namespace imaging_test
