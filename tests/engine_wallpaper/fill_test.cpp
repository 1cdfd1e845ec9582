// "Fill": every picture, smaller or larger than the screen, is scaled to cover the screen
// exactly with its proportions kept, centred and cut; it then fits the screen and never tours.
#include "engine/picture_sizing.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

constexpr int kScreenW = 200;
constexpr int kScreenH = 100;

constexpr COLORREF kBands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
constexpr std::uint32_t kBandPixels[] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0x00FFFFFFu};

class Fill : public WallpaperScene {
 protected:
  void SetUp() override {
    WallpaperScene::SetUp();
    StartDisplay(kScreenW, kScreenH);
    settings_.position = engine::kPositionFill;
  }
};

// A 200 x 25 picture of four bands of 50 columns on the 200 x 100 screen: relatively wider,
// so it takes the screen's height, 4 times its own, and is 800 wide; (800 - 200) / 2 = 300
// columns are cut on each side. Band k lies at 200k .. 200k + 199 of the scaled picture, at
// 200k - 300 on the screen: band 1 over columns 0 .. 99, band 2 over 100 .. 199.
// A 20 x 80 picture of four bands of 20 rows: relatively taller, so it takes the screen's
// width, 10 times its own, and is 800 high; 350 rows are cut at the top and the bottom. Band k
// lies at 200k - 350 on the screen: band 1 over rows 0 .. 49, band 2 over 50 .. 99.
TEST_F(Fill, AWiderAndATallerPictureCoverTheScreenCentredAndCut) {
  struct Case {
    const char* name;
    int w, h;
    bool bandsAcross;  // bands of columns (else of rows)
  };
  for (const Case c : {Case{"wider", 200, 25, true}, Case{"taller", 20, 80, false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    AddPicture(std::string(c.name) + ".bmp", c.w, c.h, [c](int x, int y) {
      return c.bandsAcross ? kBands[x / 50] : kBands[y / 20];
    });
    CWallpaper& w = MakeWallpaper();
    ASSERT_TRUE(w.PresentCurrent(0));
    EXPECT_EQ(w.pictureWidth, static_cast<DWORD>(kScreenW));
    EXPECT_EQ(w.pictureHeight, static_cast<DWORD>(kScreenH));
    EXPECT_EQ(w.showMode, engine::kModeFits) << "it fits the screen: no tour";
    EXPECT_EQ(placement_, (RECT{0, 0, kScreenW, kScreenH}));
    const auto screen = Screen();
    // Away from the one boundary, where the scaling blends the two bands.
    if (c.bandsAcross) {
      for (int y : {0, 50, 99}) {
        EXPECT_EQ(screen.At(0, y), kBandPixels[1]);
        EXPECT_EQ(screen.At(90, y), kBandPixels[1]);
        EXPECT_EQ(screen.At(110, y), kBandPixels[2]);
        EXPECT_EQ(screen.At(199, y), kBandPixels[2]);
      }
    } else {
      for (int x : {0, 100, 199}) {
        EXPECT_EQ(screen.At(x, 0), kBandPixels[1]);
        EXPECT_EQ(screen.At(x, 40), kBandPixels[1]);
        EXPECT_EQ(screen.At(x, 60), kBandPixels[2]);
        EXPECT_EQ(screen.At(x, 99), kBandPixels[2]);
      }
    }
    Snapshot(std::string("fill_") + c.name);
  }
}

}  // namespace
}  // namespace wallpapertest
