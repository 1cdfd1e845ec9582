// A fade keeps the overlay locked from its first frame to its last; its frames between the old
// and the new picture still reach the visible screen.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/virtual/virtual_screen.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

// The colour of one pixel in every frame the presenter sends.
class PixelHistory final : public platform::ddraw::PresentBackend {
 public:
  PixelHistory(int x, int y) : x_(x), y_(y) {}
  void Present(const std::vector<RECT>&, const platform::ddraw::XrgbImage& screen) override {
    std::lock_guard guard(lock_);
    colours_.push_back(screen.At(x_, y_));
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

class VisibleFade : public WallpaperScene {
 protected:
  void TearDown() override {
    platform::ddraw::SetPresentBackend(platform::virtual_desktop::TheVirtualScreen());
    WallpaperScene::TearDown();
  }
};

TEST_F(VisibleFade, TheFadesIntermediateFramesAppearOnTheVisibleScreen) {
  StartDisplay(64, 48);
  AddPicture("a.bmp", 64, 48, [](int, int) { return RGB(0, 0, 0); });
  AddPicture("b.bmp", 64, 48, [](int, int) { return RGB(255, 255, 255); });
  CWallpaper& w = MakeWallpaper();
  MakeCurrent("a.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));

  auto history = std::make_shared<PixelHistory>(32, 24);
  platform::ddraw::SetPresentBackend(history);
  settings_.transitionsOn = true;
  settings_.transitionCount = 1;
  settings_.transitionList[0] = 5;  // "Fade-in"
  SetTimeScale(1);                  // frames paced as on a real desktop, against 60 Hz
  MakeCurrent("b.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));
  platform::ddraw::WaitForPresentation();

  int between = 0;
  for (std::uint32_t colour : history->Colours()) {
    if (colour != 0 && colour != 0x00FFFFFF) ++between;
  }
  EXPECT_GT(between, 0) << "only the old and the new picture were shown";
  EXPECT_EQ(Screen().At(32, 24), 0x00FFFFFFu);
}

}  // namespace
}  // namespace wallpapertest
