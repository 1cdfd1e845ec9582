// Placement of a picture that fits the screen, by "Position".
#include "engine/picture_sizing.h"
#include "platform/crt/crt.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

class FittingPlacement : public WallpaperScene {};

// The Auto place follows the change worker's generator: x from the first value, y from the
// second, between two thirds and five sixths of the free width and anywhere in height. For 300 x
// 200 on 1024 x 768 (free 724 x 568), worked by hand from the classic generator:
//   x = 482 + floor(r1 x 362 / 98301), made even on formats from index 4 on;
//   y = floor(r2 x 568 / 32767) in single precision.
TEST_F(FittingPlacement, AutoOnA1024By768Screen) {
  struct Case {
    platform::ddraw::SurfaceFormat format;
    DWORD formatIndex;
  } const cases[] = {{platform::ddraw::SurfaceFormat::Argb8888, 0}, {platform::ddraw::SurfaceFormat::Rgb888, 4}};
  struct Seeded {
    unsigned seed;
    LONG x32;  // first value r1: 41, 61, 361, 6648, 4068, 17440
    LONG x24;
    LONG y;  // second value r2: 18467, 17422, 23235, 4542, 8258, 23604
  } const seeded[] = {
      {1, 482, 482, 320},     {7, 482, 482, 302},     {99, 483, 482, 402},
      {2024, 506, 506, 78},   {31337, 496, 496, 143}, {65535, 546, 546, 409},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formatIndex);
    StartDisplay(1024, 768, 32, {c.format});
    ASSERT_EQ(set_.overlay->FormatIndex(), static_cast<int>(c.formatIndex));
    AddPicture("p.bmp", 300, 200);
    settings_.position = engine::kPositionAuto;
    CWallpaper& w = MakeWallpaper();
    for (const Seeded& s : seeded) {
      const LONG x = c.formatIndex >= 4 ? s.x24 : s.x32;
      crt::srand(s.seed);
      ASSERT_TRUE(w.PresentCurrent(0));
      EXPECT_EQ(placement_, (RECT{x, s.y, x + 300, s.y + 200})) << s.seed;
      EXPECT_EQ(visible_, (RECT{0, 0, 300, 200}));
    }
    const auto screen = Screen();
    EXPECT_EQ(screen.At(placement_.left, placement_.top), CoordinatePixel(0, 0));
    EXPECT_EQ(screen.At(placement_.right - 1, placement_.bottom - 1), CoordinatePixel(299, 199));
    EXPECT_EQ(screen.At(placement_.left - 1, placement_.top), UserColour());
    Snapshot("auto_placement_format" + std::to_string(c.formatIndex));
    wallpaper_.reset();
    std::filesystem::remove(folder_ / "p.bmp");
  }
}

TEST_F(FittingPlacement, CenterHalvesTheFreeSpaceDownwards) {
  StartDisplay(64, 48);
  AddPicture("p.bmp", 25, 19);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(placement_, (RECT{19, 14, 44, 33}));
  EXPECT_EQ(visible_, (RECT{0, 0, 25, 19}));
  const auto screen = Screen();
  EXPECT_EQ(screen.At(19, 14), CoordinatePixel(0, 0));
  EXPECT_EQ(screen.At(18, 14), UserColour());
}

// 25 x 20 tiles on 64 x 48: two whole columns and a remainder of 14, two whole rows and a
// last row of 8.
TEST_F(FittingPlacement, TileRepeatsFromTheTopLeftCorner) {
  StartDisplay(64, 48);
  AddPicture("p.bmp", 25, 20);
  settings_.position = engine::kPositionTile;
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(placement_, (RECT{0, 0, 64, 48}));
  EXPECT_EQ(visible_, (RECT{0, 0, 64, 48}));
  const auto screen = Screen();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(screen.At(x, y), CoordinatePixel(x % 25, y % 20)) << x << "," << y;
  }
  Snapshot("tile");
}

TEST_F(FittingPlacement, StretchCoversTheScreen) {
  StartDisplay(64, 48);
  AddPicture("p.bmp", 16, 12, [](int x, int y) { return x < 8 ? RGB(255, 0, 0) : (y < 6 ? RGB(0, 255, 0) : RGB(0, 0, 255)); });
  settings_.position = engine::kPositionStretch;
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(w.pictureWidth, 64u);
  EXPECT_EQ(placement_, (RECT{0, 0, 64, 48}));
  const auto screen = Screen();
  EXPECT_EQ(screen.At(2, 40), 0x00FF0000u);
  EXPECT_EQ(screen.At(60, 2), 0x0000FF00u);
  EXPECT_EQ(screen.At(60, 45), 0x000000FFu);
}

TEST_F(FittingPlacement, WithoutAFlipChainThePictureGoesOntoTheOverlay) {
  StartDisplay(64, 48, 32, platform::ddraw::FormatSet::AllOverlayFormats(), 0);
  ASSERT_EQ(set_.overlay->BackBufferCount(), 0);
  AddPicture("p.bmp", 25, 19);
  for (bool transitions : {false, true}) {
    settings_.transitionsOn = transitions;
    CWallpaper& w = MakeWallpaper();
    ASSERT_TRUE(w.PresentCurrent(0)) << transitions;
    EXPECT_EQ(Screen().At(19, 14), CoordinatePixel(0, 0));
  }
}

}  // namespace
}  // namespace wallpapertest
