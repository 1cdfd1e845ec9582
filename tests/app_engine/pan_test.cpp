// Pan steps of pictures larger than the screen, on a small virtual display.
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

using platform::ddraw::FormatSet;
using platform::ddraw::SurfaceFormat;

class Pan : public WallpaperScene {
 protected:
  // The picture shown and its view moved to (x, y) by hand.
  CWallpaper& ShowAt(LONG x, LONG y) {
    CWallpaper& w = MakeWallpaper();
    EXPECT_TRUE(w.PresentCurrent(0));
    w.scrollX = x;
    w.scrollY = y;
    return w;
  }
};

// dx = -10 at x 5 gives x 0 and draws the view there; a further step changes nothing.
TEST_F(Pan, AStepIsClampedAtTheEdge) {
  StartDisplay(64, 48);
  AddPicture("large.bmp", 200, 100);
  CWallpaper& w = ShowAt(5, 7);
  ASSERT_EQ(w.showMode, 4);
  EXPECT_TRUE(w.PanBy(-10, 0));
  EXPECT_EQ(w.scrollX.load(), 0);
  EXPECT_EQ(w.scrollY.load(), 7);
  EXPECT_EQ(visible_, (RECT{0, 7, 64, 55}));
  EXPECT_EQ(Screen().At(0, 0), CoordinatePixel(0, 7));
  EXPECT_TRUE(w.PanBy(-10, 0)) << "nothing to move is no failure";
  EXPECT_EQ(w.scrollX.load(), 0);
  EXPECT_TRUE(w.PanBy(0, 500));
  EXPECT_EQ(w.scrollY.load(), 52) << "100 - 48";
  EXPECT_EQ(Screen().At(63, 47), CoordinatePixel(63, 99));
}

// On a 16-bit overlay horizontal positions are multiples of 4: 3 pixels from 0 stay at 0.
TEST_F(Pan, SixteenBitOverlaysMoveByFours) {
  StartDisplay(64, 48, 32, FormatSet{SurfaceFormat::Rgb565});
  AddPicture("large.bmp", 200, 100);
  CWallpaper& w = ShowAt(0, 0);
  ASSERT_GT(w.FormatIndex(), 5u);
  EXPECT_TRUE(w.PanBy(3, 0));
  EXPECT_EQ(w.scrollX.load(), 0);
  EXPECT_TRUE(w.PanBy(7, 0));
  EXPECT_EQ(w.scrollX.load(), 4);
}

// A wider-only picture ignores dy and draws its band at the placement's top.
TEST_F(Pan, AWiderPictureIgnoresDy) {
  StartDisplay(64, 48);
  AddPicture("wide.bmp", 200, 20);
  CWallpaper& w = ShowAt(10, 0);
  ASSERT_EQ(w.showMode, 3);
  EXPECT_TRUE(w.PanBy(0, 9));
  EXPECT_EQ(w.scrollY.load(), 0);
  EXPECT_TRUE(w.PanBy(6, 9));
  EXPECT_EQ(w.scrollX.load(), 16);
  EXPECT_EQ(visible_.left, 16);
  EXPECT_EQ(visible_.right, 80);
  EXPECT_EQ(Screen().At(0, placement_.top), CoordinatePixel(16, 0));
}

// Without a picture surface (after the auto move ended) a step fails and keeps the position.
TEST_F(Pan, NoPictureSurfaceNoStep) {
  StartDisplay(64, 48);
  AddPicture("large.bmp", 200, 100);
  CWallpaper& w = ShowAt(5, 5);
  w.EndMove();
  EXPECT_FALSE(w.PanBy(3, 3));
  EXPECT_EQ(w.scrollX.load(), 5);
  EXPECT_TRUE(w.PanBy(0, 0)) << "no step asked: true after the pause";
}

}  // namespace
}  // namespace wallpapertest
