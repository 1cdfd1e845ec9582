// The real program on a headless sway, started as a user starts it in a Wayland session
// ($WAYLAND_DISPLAY set, no VELLORA_DESKTOP): it chooses the Wayland desktop, shows its picture
// across both outputs, steps to the next one when the wheel turns over them, and leaves nothing
// on them when SIGTERM ends it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "settings/settings.h"
#include "tests/platform_wayland/sway_session.h"
#include "tests/platform_wayland/virtual_pointer.h"
#include "tests/support/bmp_file.h"
#include "tests/support/child_process.h"
#include "tests/support/screen_images.h"

namespace {

using wayland_test::SwaySession;

constexpr std::uint32_t kPictureColour = 0xD02030;
constexpr std::uint32_t kSecondColour = 0x30B040;
constexpr std::uint32_t kThirdColour = 0x2040C0;

bool WaitFor(const std::function<bool()>& condition, int limitMs) {
  return testsupport::WaitFor(condition, limitMs, 50);
}

std::uint32_t PixelOf(const SwaySession& sway, const std::string& output, int x, int y) {
  const auto image = sway.Capture(output);
  return x < image.width && y < image.height ? image.At(x, y) : 0xFFFFFFFF;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ShowOnSway, ShowsAcrossEveryOutputStepsWithTheWheelAndLeavesNothingBehindOnSigterm) {
  std::string whyNot;
  auto sway = SwaySession::Start(2,
                                 "output HEADLESS-1 resolution 320x240 position 0 0\n"
                                 "output HEADLESS-2 resolution 320x240 position 320 0\n",
                                 &whyNot);
  if (!sway) GTEST_SKIP() << "no headless sway: " << whyNot;
  const std::uint32_t bare = PixelOf(*sway, "HEADLESS-1", 200, 120);

  // One 4:3 picture larger than the 640x240 screen, fitted to it: 320x240 in its middle, half on
  // each output.
  const std::filesystem::path folder = std::filesystem::path(std::getenv("VELLORA_TEST_HOME")) / "sway-pictures";
  std::filesystem::create_directories(folder);
  const COLORREF colour = RGB(0xD0, 0x20, 0x30);
  testsupport::WriteBmp24(folder / "one.bmp", 800, 600, [colour](int, int) { return colour; });
  const COLORREF second = RGB(0x30, 0xB0, 0x40);
  testsupport::WriteBmp24(folder / "two.bmp", 800, 600, [second](int, int) { return second; });
  const COLORREF third = RGB(0x20, 0x40, 0xC0);
  testsupport::WriteBmp24(folder / "three.bmp", 800, 600, [third](int, int) { return third; });
  using namespace settings_names;
  ASSERT_TRUE(CSettings::WriteSettingString(kFolder, folder.c_str()));
  ASSERT_TRUE(CSettings::WriteSettingDword(kInterval, 5));
  ASSERT_TRUE(CSettings::WriteSettingDword(kIntervalUnit, 2));
  ASSERT_TRUE(CSettings::WriteSettingDword(kPictureIndex, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOrder, 0));
  ASSERT_TRUE(CSettings::WriteSettingDword(kPosition, 1));
  ASSERT_TRUE(CSettings::WriteSettingDword(kFit, 1));
  ASSERT_TRUE(CSettings::WriteSettingDword(kOptions, 0));

  const std::string log = folder.string() + "/show.log";
  const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  testsupport::ChildOptions options;
  options.environment = {"WAYLAND_DISPLAY=" + sway->Socket(), "DISPLAY=", "VELLORA_DESKTOP="};
  options.output = output;
  const pid_t show =
      testsupport::StartTiedChild({std::string(VELLORA_TEST_BINARY_DIR) + "/../vellora"}, options);
  ::close(output);
  ASSERT_GT(show, 0);

  EXPECT_TRUE(WaitFor([&] { return PixelOf(*sway, "HEADLESS-1", 200, 120) == kPictureColour; }, 20000))
      << "the show said: " << ReadAll(log);
  EXPECT_EQ(PixelOf(*sway, "HEADLESS-2", 100, 120), kPictureColour);
  EXPECT_NE(PixelOf(*sway, "HEADLESS-2", 300, 120), kPictureColour) << "beside the picture: the desktop colour";

  // A notch over the second output steps to another picture. A notch while the first
  // picture's change is still being finished only ends that change: notches come until one
  // steps.
  auto mouse = wayland_test::VirtualPointer::Connect(sway->Socket());
  ASSERT_TRUE(mouse);
  mouse->MoveTo(420, 120, 640, 240);
  const auto stepped = [&] {
    const std::uint32_t now = PixelOf(*sway, "HEADLESS-1", 200, 120);
    return now == kSecondColour || now == kThirdColour;
  };
  for (int notch = 0; notch < 5 && !stepped(); ++notch) {
    mouse->TurnWheel(1);
    WaitFor(stepped, 4000);
  }
  EXPECT_TRUE(stepped()) << "the show said: " << ReadAll(log);
  mouse->MoveTo(630, 230, 640, 240);  // the compositor draws its cursor once our surface is gone

  ::kill(show, SIGTERM);
  EXPECT_EQ(wayland_test::WaitForExit(show, 20000), 0) << "SIGTERM ends the show as Quit does";
  EXPECT_TRUE(WaitFor([&] { return PixelOf(*sway, "HEADLESS-1", 200, 120) == bare; }, 5000))
      << "the show's surface stayed on the output";
  EXPECT_EQ(PixelOf(*sway, "HEADLESS-2", 100, 120), bare);
}

}  // namespace
