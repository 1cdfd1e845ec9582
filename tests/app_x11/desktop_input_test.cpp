// A wheel notch and the picture keys over the bare desktop step the running show; the same
// input over another program's window is that window's, and the show stays as it is.
#include "tests/app_x11/show_on_x11.h"

#include <X11/keysym.h>

#include <map>
#include <thread>

namespace x11show {
namespace {

class DesktopInputOnX11 : public ShowOnX11 {
 protected:
  void SetUp() override {
    StartServer("320x240x24");
    if (IsSkipped() || HasFatalFailure()) return;
    for (const auto& [name, colour] : colours_) AddSolidPicture(name, 320, 240, colour);
  }
  // The colour a picture shows in, from its path.
  std::uint32_t ColourOf(const std::string& path) const {
    const auto found = colours_.find(std::filesystem::path(path).filename().string());
    return found == colours_.end() ? 0xFFFFFFFFu : found->second;
  }
  const std::map<std::string, std::uint32_t> colours_{
      {"a.bmp", 0xC00000}, {"b.bmp", 0x00A000}, {"c.bmp", 0x0000C0}, {"d.bmp", 0xD0D000}};
};

TEST_F(DesktopInputOnX11, WheelAndKeysStepOverTheBareDesktopButNotOverAnotherWindow) {
  StartShow(ShowSettings{});
  std::string picture = WaitForPictureAtRest();
  ASSERT_FALSE(picture.empty()) << "no picture came to rest";
  // A notch while the first picture's change is still being finished only ends that change:
  // a command steps the show once, so the show is surely waiting for input afterwards.
  ASSERT_TRUE(WaitUntil(
      [&] {
        EXPECT_EQ(Ctl({"next"}).status, 0);
        return WaitUntil([&] { return PictureOnShow() != picture; }, 3000);
      },
      30000));
  picture = WaitForPictureAtRest();
  ASSERT_FALSE(picture.empty());
  // The bare right half shows the picture the show names.
  EXPECT_EQ(Pixel(240, 120), ColourOf(picture)) << picture;

  // Over another program's window (the left half) the input is not the desktop's.
  OpenForeignWindow(0, 0, 160, 240, 0x404040);
  MovePointer(80, 120);
  TurnWheel(5);
  PressKey(XK_Next);
  PressKey(XK_space);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(PictureOnShow(), picture);
  EXPECT_EQ(Pixel(240, 120), ColourOf(picture));
  EXPECT_EQ(Pixel(80, 120), 0x404040u) << "the window stays over the desktop";

  // Over the bare desktop each of them steps to another picture, and the screen shows it.
  struct Step {
    const char* what;
    std::function<void()> give;
  } steps[] = {
      {"a wheel notch towards the user", [&] { TurnWheel(5); }},
      {"Page Down", [&] { PressKey(XK_Next); }},
      {"Space", [&] { PressKey(XK_space); }},
      {"a wheel notch away from the user", [&] { TurnWheel(4); }},
  };
  MovePointer(240, 120);
  for (const Step& step : steps) {
    step.give();
    const std::string before = picture;
    EXPECT_TRUE(WaitUntil([&] { return PictureOnShow() != before; }, 10000)) << step.what;
    picture = WaitForPictureAtRest();
    ASSERT_FALSE(picture.empty()) << step.what;
    EXPECT_NE(picture, before) << step.what;
    EXPECT_EQ(Pixel(240, 120), ColourOf(picture)) << step.what << ": " << picture;
  }
}

}  // namespace
}  // namespace x11show
