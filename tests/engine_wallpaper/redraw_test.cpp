// Redrawing the current picture after the display mode changed and the surfaces were rebuilt.
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

class Redraw : public WallpaperScene {
 protected:
  // The mode changes; the recovery rebuilds the device's surfaces and hands them over.
  void ChangeModeAndRebuild(CWallpaper& w, int width, int height) {
    platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{width, height, 32, 60});
    ASSERT_TRUE(device_->Prepare(true));
    ASSERT_TRUE(device_->ShowOverlay());
    w.RebuildAfterRestore(device_.get());
    EXPECT_EQ(w.screenWidth, static_cast<DWORD>(width));
    EXPECT_EQ(w.effectWidth, static_cast<DWORD>(width));
    EXPECT_EQ(w.effectHeight, static_cast<DWORD>(height));
  }
};

// 20 x 10 centred on 64 x 48 lies at (22, 19); on 32 x 24 its right edge is out, so both
// axes move: left by 10, and down to the bottom edge.
TEST_F(Redraw, APlacedPictureMovesInsideTheNewScreen) {
  StartDisplay(64, 48);
  AddPicture("p.bmp", 20, 10);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  ASSERT_EQ(placement_, (RECT{22, 19, 42, 29}));
  ChangeModeAndRebuild(w, 32, 24);
  EXPECT_FALSE(w.Redraw()) << "always false";
  EXPECT_EQ(placement_, (RECT{12, 14, 32, 24}));
  EXPECT_EQ(visible_, (RECT{0, 0, 20, 10}));
  EXPECT_EQ(w.transitionState.load(), kTransitionIdle);
  const auto screen = Screen();
  EXPECT_EQ(screen.At(12, 14), CoordinatePixel(0, 0));
  EXPECT_EQ(screen.At(31, 23), CoordinatePixel(19, 9));
  EXPECT_EQ(screen.At(11, 14), UserColour());
}

// A wide picture's band is wider than the new screen: it is cut to the screen's width from the
// left, and the visible part keeps its left edge.
TEST_F(Redraw, APictureWiderThanTheNewScreenIsCut) {
  StartDisplay(64, 48);
  AddPicture("wide.bmp", 70, 30);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  const LONG left = visible_.left;
  ChangeModeAndRebuild(w, 48, 32);
  EXPECT_FALSE(w.Redraw());
  EXPECT_EQ(placement_, (RECT{0, 2, 48, 32})) << "70 > 48: cut; 30 <= 32: moved up by 7";
  EXPECT_EQ(visible_.left, left);
  EXPECT_EQ(visible_.right, left + 48);
  EXPECT_EQ(Screen().At(0, 2), CoordinatePixel(left, 0));
}

TEST_F(Redraw, APlacementStillInsideStaysWhereItWas) {
  StartDisplay(64, 48);
  AddPicture("p.bmp", 10, 8);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  ASSERT_EQ(placement_, (RECT{27, 20, 37, 28}));
  ChangeModeAndRebuild(w, 48, 32);
  EXPECT_FALSE(w.Redraw());
  EXPECT_EQ(placement_, (RECT{27, 20, 37, 28}));
  EXPECT_EQ(Screen().At(27, 20), CoordinatePixel(0, 0));
}

}  // namespace
}  // namespace wallpapertest
