// Loading the current picture: the built-in pictures of an empty folder, skipped files and
// the stored picture index.
#include "platform/gdi/gdi.h"
#include "platform/imaging/cximage.h"
#include "res/builtin_pictures.h"
#include "tests/engine_wallpaper/wallpaper_scene.h"

namespace wallpapertest {
namespace {

constexpr int kScreenW = 256;
constexpr int kScreenH = 192;
// A built-in picture of 200 x 150 centred on 256 x 192 has its middle here.
constexpr int kMiddleX = 28 + 100;
constexpr int kMiddleY = 21 + 75;

// The middle pixel of a built-in picture as the imaging kit draws it, 0x00RRGGBB.
std::uint32_t BuiltinMiddle(int id) {
  const auto bytes = res::FindBuiltinPicture(id);
  CxImage picture;
  EXPECT_TRUE(picture.Decode(bytes.data(), bytes.size()));
  EXPECT_EQ(picture.GetWidth(), 200u);
  EXPECT_EQ(picture.GetHeight(), 150u);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 150);
  HGDIOBJ old = SelectObject(dc, bitmap);
  picture.Draw(dc, 0, 0);
  const COLORREF c = GetPixel(dc, 100, 75);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class Loading : public WallpaperScene {
 protected:
  void SetUp() override {
    WallpaperScene::SetUp();
    StartDisplay(kScreenW, kScreenH);
  }
  std::uint32_t ShowAndReadMiddle(CWallpaper& w) {
    EXPECT_TRUE(w.PresentCurrent(0));
    return Screen().At(kMiddleX, kMiddleY);
  }
};

TEST(BuiltinPictures, ThreeDifferentPicturesAreCompiledIn) {
  const std::uint32_t a = BuiltinMiddle(154), b = BuiltinMiddle(155), c = BuiltinMiddle(156);
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  EXPECT_TRUE(res::FindBuiltinPicture(153).empty());
}

TEST_F(Loading, AnEmptyFolderAlternatesTheTwoBuiltinPictures) {
  CWallpaper& w = MakeWallpaper();
  ASSERT_EQ(w.PictureCount(), 0u);
  const std::uint32_t first = ShowAndReadMiddle(w);
  EXPECT_EQ(first, BuiltinMiddle(154));
  EXPECT_EQ(w.pictureWidth, 200u);
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(155));
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(154));
  Snapshot("builtin_154_centred");
}

TEST_F(Loading, ThePictureLockRepeatsTheBuiltinPictureShown) {
  CWallpaper& w = MakeWallpaper();
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(154));
  settings_.locked = true;
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(154));
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(154));
  settings_.locked = false;
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(155));
  settings_.locked = true;
  EXPECT_EQ(ShowAndReadMiddle(w), BuiltinMiddle(155));
}

TEST_F(Loading, AFailedFileIsSkippedAndTheIndexWraps) {
  AddPicture("one.bmp", 20, 10);
  AddPicture("two.bmp", 20, 10);
  AddPicture("three.bmp", 20, 10);
  CWallpaper& w = MakeWallpaper();
  const std::vector<std::string> pictures = w.Pictures();
  ASSERT_EQ(pictures.size(), 3u);
  std::ofstream(pictures.back(), std::ios::trunc) << "not a picture";
  MakeCurrent(std::filesystem::path(pictures.back()).filename());
  ASSERT_EQ(w.CurrentIndex(), 2);
  EXPECT_FALSE(w.PresentCurrent(0));
  EXPECT_EQ(w.CurrentIndex(), 0);
  EXPECT_EQ(w.pictureSurface, nullptr);
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(CSettings::ReadSettingDword(settings_names::kPictureIndex, 99), 0u);
  w.NextPicture();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(CSettings::ReadSettingDword(settings_names::kPictureIndex, 99), 1u) << "stored after every load";
}

// No decoder reads MNG or JBIG: such files are listed and then skipped like any bad file.
TEST_F(Loading, PicturesWithoutADecoderAreSkipped) {
  std::ofstream(folder_ / "anim.MNG", std::ios::binary) << "\x8aMNG\r\n\x1a\n";
  std::ofstream(folder_ / "scan.jbg", std::ios::binary) << "\x00\x00\x01\x00";
  CWallpaper& w = MakeWallpaper();
  ASSERT_EQ(w.PictureCount(), 2u);
  const int start = w.CurrentIndex();
  EXPECT_FALSE(w.PresentCurrent(0));
  EXPECT_EQ(w.CurrentIndex(), (start + 1) % 2);
  EXPECT_FALSE(w.PresentCurrent(0));
  EXPECT_EQ(w.CurrentIndex(), start);
}

// A JPEG whose header reads well but whose second scan names a component it does not have
// fails only when its pixels are decoded; it is skipped too, so the next change does not
// stall on it.
TEST_F(Loading, AJpegFailingInItsScansIsSkipped) {
  // Beside the shared fixtures folder (__FILE__ is relative to the build folder under ccache).
  const std::filesystem::path here = std::filesystem::path(VELLORA_TEST_FIXTURES).parent_path() / "engine_wallpaper";
  std::filesystem::copy_file(here / "broken_scan.jpg", folder_ / "broken.jpg");
  AddPicture("good.bmp", 20, 10);
  CWallpaper& w = MakeWallpaper();
  MakeCurrent("broken.jpg");
  const int broken = w.CurrentIndex();
  EXPECT_FALSE(w.PresentCurrent(0));
  EXPECT_EQ(w.CurrentIndex(), (broken + 1) % 2);
  EXPECT_EQ(w.pictureSurface, nullptr);
  EXPECT_TRUE(w.PresentCurrent(0)) << "the good picture follows";
}

TEST_F(Loading, PictureSurfaceFallsBackToSystemMemory) {
  platform::ddraw::DriverProfile profile = platform::ddraw::GetDriverProfile();
  profile.videoMemoryBytes = platform::ddraw::VideoMemoryInUse() + 1024;
  platform::ddraw::SetDriverProfile(profile);
  AddPicture("p.bmp", 100, 80);
  CWallpaper& w = MakeWallpaper();
  ASSERT_TRUE(w.PresentCurrent(0));
  EXPECT_EQ(Screen().At(78, 56), CoordinatePixel(0, 0));
}

}  // namespace
}  // namespace wallpapertest
