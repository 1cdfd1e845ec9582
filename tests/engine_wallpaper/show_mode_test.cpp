// A picture reaches the desktop in every show mode, on a screen of a quarter of 1024 x 768.
#include "engine/picture_sizing.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

// Presents generated BMP pictures with PresentCurrent and checks the result through the size and
// mode kept in the wallpaper object, the placement and visible rectangles, and pixels read back
// from the virtual screen. The display comes first, then the picture files and the settings, and
// MakeWallpaper last, because it takes the settings and scans the folder at that moment. Pictures
// with coordinate colours let one pixel prove which part of the picture landed where.
constexpr int kScreenW = 256;
constexpr int kScreenH = 192;

class ShowModes : public WallpaperScene {
 protected:
  void SetUp() override {
    WallpaperScene::SetUp();
    StartDisplay(kScreenW, kScreenH);
  }
};

struct ModeCase {
  const char* name;
  int w, h;
  int fit, position;
  DWORD expectW, expectH;
  int expectMode;
};

TEST_F(ShowModes, EachModeFromThePictureSize) {
  // Fitting keeps the proportions: 500 x 125 scaled by 256/500 gives 256 x 64, and 400 x 300
  // scaled by 0.64 gives 256 x 192. Position 3 fills the screen with 75 x 50, while 75 x 225,
  // taller than 192 and not fitted, keeps its size.
  const ModeCase cases[] = {
      {"large_fitted", 400, 300, 1, 1, 256, 192, engine::kModeShrunk},
      {"large_full_size", 400, 300, 0, 1, 400, 300, engine::kModeLarger},
      {"wide_fitted", 500, 125, 1, 1, 256, 64, engine::kModeShrunk},
      {"wide_full_size", 500, 125, 0, 1, 500, 125, engine::kModeWider},
      {"small_stretched", 75, 50, 1, 3, 256, 192, engine::kModeFits},
      {"tall_not_stretched", 75, 225, 0, 3, 75, 225, engine::kModeTaller},
      {"small_centred", 75, 50, 1, 1, 75, 50, engine::kModeFits},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied for each row, so the list built by MakeWallpaper holds one picture and
    // that one is current.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    AddPicture(std::string(c.name) + ".bmp", c.w, c.h);
    settings_.fit = c.fit;
    settings_.position = c.position;
    CWallpaper& w = MakeWallpaper();
    ASSERT_TRUE(w.PresentCurrent(0));
    EXPECT_EQ(w.pictureWidth, c.expectW);
    EXPECT_EQ(w.pictureHeight, c.expectH);
    EXPECT_EQ(w.showMode, c.expectMode);
    EXPECT_EQ(w.transitionState.load(), kTransitionIdle);
    Snapshot(std::string("mode") + std::to_string(c.expectMode) + "_" + c.name);
  }
}

TEST_F(ShowModes, FittingPictureShowsAtItsPlaceOnTheDesktopColour) {
  AddPicture("small.bmp", 75, 50);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  // Centred with whole numbers: (256 - 75) / 2 = 90 and (192 - 50) / 2 = 71. Right and bottom are
  // exclusive, so the last picture pixel is (164, 120).
  EXPECT_EQ(placement_, (RECT{90, 71, 165, 121}));
  EXPECT_EQ(visible_, (RECT{0, 0, 75, 50}));
  const auto screen = Screen();
  EXPECT_EQ(screen.At(90, 71), CoordinatePixel(0, 0));
  EXPECT_EQ(screen.At(164, 120), CoordinatePixel(74, 49));
  EXPECT_EQ(screen.At(89, 71), UserColour());
  EXPECT_EQ(screen.At(165, 121), UserColour());
  EXPECT_EQ(w.pictureSurface, nullptr) << "released once the screen buffer holds the picture";
}

TEST_F(ShowModes, FittedPictureCoversTheScreen) {
  // Only the upper left quarter is red. Shrunk by 0.64 its edges fall at x = 128 and y = 96, far
  // from both sampled pixels, so blending at the border cannot disturb them.
  AddPicture("large.bmp", 400, 300, [](int x, int y) { return x < 200 && y < 150 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  settings_.fit = 1;
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_TRUE(w.shrunk);
  const auto screen = Screen();
  EXPECT_EQ(screen.At(5, 5), 0x00FF0000u);
  EXPECT_EQ(screen.At(250, 185), 0x000000FFu);
}

// One wallpaper object presents both pictures, so a shrunk flag left over from the first would
// show up on the second, which needs no scaling.
TEST_F(ShowModes, ExactScreenSizeAfterAShrunkPictureIsNotShrunk) {
  AddPicture("a_large.bmp", 400, 300);
  AddPicture("b_exact.bmp", kScreenW, kScreenH);
  settings_.fit = 1;
  CWallpaper& w = MakeWallpaper();
  ASSERT_EQ(w.Pictures().size(), 2u);
  MakeCurrent("a_large.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));
  ASSERT_EQ(w.showMode, engine::kModeShrunk);
  MakeCurrent("b_exact.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_FALSE(w.shrunk);
  EXPECT_EQ(w.showMode, engine::kModeFits);
  EXPECT_EQ(Screen().At(kScreenW - 1, kScreenH - 1), CoordinatePixel(kScreenW - 1, kScreenH - 1));
}

TEST_F(ShowModes, TransitionsOnStillCompleteThePicture) {
  AddPicture("small.bmp", 75, 50);
  settings_.transitionsOn = true;
  settings_.transitionCount = 1;
  settings_.transitionList[0] = 0;  // runs nothing
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0)) << "the chain fill shows the picture";
  EXPECT_EQ(Screen().At(90, 71), CoordinatePixel(0, 0));
}

class YuvShowModes : public WallpaperScene {};

// Widths go down to a multiple of four, 255 to 252, but 3 becomes 4 instead of falling to 0.
TEST_F(YuvShowModes, PictureWidthIsAMultipleOfFour) {
  StartDisplay(kScreenW, kScreenH, 32, {platform::ddraw::SurfaceFormat::Yuy2});
  ASSERT_EQ(set_.overlay->FormatIndex(), 11);
  AddPicture("a.bmp", 255, 40);
  AddPicture("b.bmp", 3, 40);
  CWallpaper& w = MakeWallpaper();
  EXPECT_EQ(w.xStep, 2u);
  MakeCurrent("a.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(w.pictureWidth, 252u);
  EXPECT_EQ(w.pictureSurface, nullptr);
  MakeCurrent("b.bmp");
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(w.pictureWidth, 4u);
  EXPECT_EQ(w.showMode, engine::kModeFits);
}

}  // namespace
}  // namespace wallpapertest
