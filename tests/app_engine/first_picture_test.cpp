// The first picture of a show enters over what the desktop showed before: its colour, never a
// black screen.
#include <mutex>
#include <set>

#include "platform/virtual/virtual_screen.h"
#include "tests/app_engine/engine_scenario.h"

namespace enginetest {
namespace {

// The colours one pixel took in every frame the presenter sent.
class PixelHistory final : public platform::ddraw::PresentBackend {
 public:
  PixelHistory(int x, int y) : x_(x), y_(y) {}
  void Present(const std::vector<RECT>&, const platform::ddraw::XrgbImage& screen) override {
    std::lock_guard guard(lock_);
    if (colours_.empty() || colours_.back() != screen.At(x_, y_)) colours_.push_back(screen.At(x_, y_));
  }
  std::vector<std::uint32_t> Colours() {
    std::lock_guard guard(lock_);
    return colours_;
  }

 private:
  const int x_, y_;
  std::mutex lock_;
  std::vector<std::uint32_t> colours_;
};

class FirstPicture : public EngineScenario {
 protected:
  void TearDown() override {
    platform::ddraw::SetPresentBackend(platform::virtual_desktop::TheVirtualScreen());
    EngineScenario::TearDown();
  }
};

// Whatever brings it in (nothing, a slide from the left, a fade), a large first picture comes in
// over the desktop's colour: the right-hand pixel goes from that colour to the picture's, and
// never through black.
TEST_F(FirstPicture, ALargePictureComesInOverTheDesktopColour) {
  constexpr COLORREF kRed = RGB(200, 20, 20);
  settings_.autoMove = true;
  wallpapertest::WriteBmp24(folder_ / "large.bmp", 300, 200, [](int, int) { return kRed; });
  for (DWORD transition : {0u, 1u, 5u}) {
    SCOPED_TRACE("transition " + std::to_string(transition));
    settings_.transitionsOn = transition != 0;
    settings_.transitionCount = 1;
    settings_.transitionList[0] = transition;
    UseDisplay(160, 120);
    auto history = std::make_shared<PixelHistory>(150, 60);  // the last place the slide reaches
    platform::ddraw::SetPresentBackend(history);
    Start();
    ASSERT_TRUE(WaitForState(ShowState::AutoMoving));
    platform::ddraw::WaitForPresentation();
    const auto colours = history->Colours();
    ASSERT_GE(colours.size(), 2u);
    EXPECT_EQ(colours.front(), Rgb(kUserColour));
    EXPECT_EQ(colours.back(), Rgb(kRed));
    for (std::uint32_t colour : colours) EXPECT_NE(colour, 0u) << "black on the way in";
    if (transition != 5) EXPECT_EQ(colours.size(), 2u) << "nothing between the desktop and the picture";
    Quit();
  }
}

}  // namespace
}  // namespace enginetest
