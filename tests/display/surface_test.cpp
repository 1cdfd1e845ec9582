#include <memory>

#include "display/colour_conversion.h"
#include "display/native_surface.h"
#include "display/overlay_surface.h"
#include "display/picture_placement.h"
#include "display/picture_surface.h"
#include "display/pixel_formats.h"
#include "display/put_picture.h"
#include "display/window_surface.h"
#include "tests/display/display_fixture.h"

namespace displaytest {
namespace {

using platform::ddraw::SurfaceFormat;

constexpr DWORD kPictureFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
constexpr DWORD kSystemMemory = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
constexpr DWORD kOverlayCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY;

class SurfaceTest : public DisplayFixture {
 protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    directDraw_ = std::make_unique<CDirectDraw>(nullptr);
    ASSERT_TRUE(directDraw_->Interface());
  }
  void TearDown() override {
    directDraw_.reset();
    DisplayFixture::TearDown();
  }
  std::unique_ptr<CPictureSurface> Picture(int format, int width, int height) {
    auto surface = std::make_unique<CPictureSurface>(format, directDraw_->Interface(), width, height, kSystemMemory,
                                                     kPictureFlags);
    EXPECT_FALSE(surface->Failed());
    return surface;
  }
  std::unique_ptr<CDirectDraw> directDraw_;
};

TEST_F(SurfaceTest, TheTableFormatsAreTheTwelveLayoutsOfTheDisplay) {
  const SurfaceFormat expected[kPixelFormatCount] = {
      SurfaceFormat::Argb8888, SurfaceFormat::Xrgb8888, SurfaceFormat::Abgr8888, SurfaceFormat::Xbgr8888,
      SurfaceFormat::Rgb888,   SurfaceFormat::Bgr888,   SurfaceFormat::Xrgb1555, SurfaceFormat::Argb1555,
      SurfaceFormat::Bgr565,   SurfaceFormat::Rgb565,   SurfaceFormat::Uyvy,     SurfaceFormat::Yuy2};
  for (int i = 0; i < kPixelFormatCount; ++i) {
    EXPECT_EQ(kPixelFormats[i].dwSize, 32u);
    EXPECT_EQ(platform::ddraw::ClassifyPixelFormat(kPixelFormats[i]), expected[i]) << i;
    EXPECT_EQ(kPixelFormats[i].dwFlags & DDPF_ALPHAPIXELS, 0u) << i;
  }
}

TEST_F(SurfaceTest, RgbToYuvTruncatesTowardZero) {
  struct Case {
    BYTE r, g, b, y, u, v;
  } cases[] = {
      {0, 0, 0, 0, 128, 128}, {255, 0, 0, 65, 90, 239}, {255, 255, 255, 219, 128, 128}, {10, 200, 30, 106, 81, 56}};
  for (const Case& c : cases) {
    YuvColour yuv = RgbToYuv(c.r, c.g, c.b);
    EXPECT_EQ(yuv.y, c.y);
    EXPECT_EQ(yuv.u, c.u);
    EXPECT_EQ(yuv.v, c.v);
  }
}

TEST_F(SurfaceTest, FillConvertsTheColourIntoTheSurfacesFormat) {
  struct Case {
    int format;
    DWORD value;
  } cases[] = {
      {9, (31u << 11) | (32u << 5) | 8u},  // 5-6-5
      {6, (31u << 10) | (16u << 5) | 8u},  // 5-5-5
      {2, 0x004080FF},                     // the BGR formats in their own byte order
      {3, 0x004080FF},
      {5, 0x004080FF},
      {8, (8u << 11) | (32u << 5) | 31u},  // 5-6-5 with red in the low bits
      {1, 0x00FF8040},
      {4, 0x00FF8040},
  };
  for (const Case& c : cases) {
    auto surface = Picture(c.format, 6, 4);
    ASSERT_TRUE(surface->Fill(0x00FF8040)) << c.format;
    EXPECT_EQ(PixelValue(*surface, 5, 3), c.value) << c.format;
  }
  for (int format : {kFormatUyvy, kFormatYuy2}) {
    auto surface = Picture(format, 6, 3);
    ASSERT_TRUE(surface->Fill(0));
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 6; x += 2) {
        std::vector<std::uint8_t> expected = format == kFormatUyvy ? std::vector<std::uint8_t>{128, 0, 128, 0}
                                                                   : std::vector<std::uint8_t>{0, 128, 0, 128};
        EXPECT_EQ(PixelBytes(*surface, x, y), expected) << format;
      }
    }
  }
}

TEST_F(SurfaceTest, PicturesAreFittedWithTheOriginalArithmetic) {
  struct Case {
    unsigned long w, h;
    int W, H;
    PicturePlacement expected;
  } cases[] = {
      {1000, 700, 800, 560, {0, 0, 800, 560}},     // the same aspect: fitted by height
      {300, 200, 800, 560, {250, 180, 300, 200}},  // small: kept and centred
      {1600, 400, 800, 600, {0, 200, 800, 200}},   // wide
      {801, 100, 800, 560, {0, 230, 800, 99}},     // 800 * 100 / 801 = 99; (560 - 99) / 2 = 230.5
      {500, 1000, 800, 600, {250, 0, 300, 600}},   // tall
      {301, 201, 800, 560, {249, 179, 301, 201}},  // integer halves
      {5000, 3, 640, 1, {0, 0, 640, 1}},           // 640 * 3 / 5000 = 0: kept at one pixel
      {1023, 1, 1020, 1, {0, 0, 1020, 1}},         // a 1-pixel picture into a narrower YUV surface
      {1, 5000, 4, 480, {1, 0, 1, 480}},           // 480 / 5000 = 0: one pixel at trunc(1.5)
  };
  for (const Case& c : cases) {
    PicturePlacement p = FitPicture(c.w, c.h, c.W, c.H);
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
  }
}

TEST_F(SurfaceTest, PictureSurfacesResampleLargePicturesAndCentreSmallOnes) {
  auto surface = Picture(1, 800, 560);
  ASSERT_TRUE(surface->Fill(0x00000000));
  CxImage large = SolidPicture(1000, 700, RGB(255, 0, 0));
  HDC dc = nullptr;
  ASSERT_EQ(surface->Interface()->GetDC(&dc), DD_OK);
  EXPECT_TRUE(surface->DrawPicture(large, dc));
  ASSERT_EQ(surface->Interface()->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(large.GetWidth(), 800u);
  EXPECT_EQ(large.GetHeight(), 560u);
  EXPECT_EQ(PixelValue(*surface, 0, 0), 0x00FF0000u);
  EXPECT_EQ(PixelValue(*surface, 799, 559), 0x00FF0000u);

  ASSERT_TRUE(surface->Fill(0x00000000));
  CxImage small = SolidPicture(300, 200, RGB(0, 0, 255));
  ASSERT_EQ(surface->Interface()->GetDC(&dc), DD_OK);
  EXPECT_TRUE(surface->DrawPicture(small, dc));
  ASSERT_EQ(surface->Interface()->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(small.GetWidth(), 300u) << "a picture never grows";
  EXPECT_EQ(PixelValue(*surface, 250, 180), 0x000000FFu);
  EXPECT_EQ(PixelValue(*surface, 549, 379), 0x000000FFu);
  EXPECT_EQ(PixelValue(*surface, 249, 180), 0u);
  EXPECT_EQ(PixelValue(*surface, 250, 179), 0u);
}

// The overlay (like the base class) stretches the picture into its fitted rectangle and keeps
// what lies outside it; it answers true where the base answers false.
TEST_F(SurfaceTest, OverlaysStretchPicturesIntoTheirFittedRectangle) {
  COverlaySurface overlay(directDraw_->Interface(), kWidth, kHeight, kOverlayCaps, kPictureFlags);
  ASSERT_TRUE(overlay.Fill(0x00000000));
  CxImage wide = SolidPicture(80, 30, RGB(0, 255, 0));  // fitted to 40 x 15 at y = trunc(7.5)
  HDC dc = nullptr;
  ASSERT_EQ(overlay.Interface()->GetDC(&dc), DD_OK);
  EXPECT_TRUE(overlay.DrawPicture(wide, dc));
  ASSERT_EQ(overlay.Interface()->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(wide.GetWidth(), 80u) << "stretched, not resampled";
  EXPECT_EQ(PixelValue(overlay, 0, 6) & 0x00FFFFFF, 0u);
  EXPECT_EQ(PixelValue(overlay, 0, 7) & 0x00FFFFFF, 0x0000FF00u);
  EXPECT_EQ(PixelValue(overlay, 39, 21) & 0x00FFFFFF, 0x0000FF00u);
  EXPECT_EQ(PixelValue(overlay, 39, 22) & 0x00FFFFFF, 0u);

  CSurface primary(directDraw_->Interface());
  CxImage same = SolidPicture(1, 1, RGB(0, 0, 0));
  ASSERT_EQ(primary.Interface()->GetDC(&dc), DD_OK);
  EXPECT_FALSE(primary.DrawPicture(same, dc));
  ASSERT_EQ(primary.Interface()->ReleaseDC(dc), DD_OK);
}

// PutPicture draws through the surface's device context (standard layout of the depth) and
// then exchanges red and blue in the BGR formats only.
TEST_F(SurfaceTest, PutPictureExchangesRedAndBlueInTheBgrFormats) {
  const COLORREF colour = RGB(0xC0, 0x80, 0x10);
  struct Case {
    int format;
    DWORD value;
  } cases[] = {
      {1, 0x00C08010},
      {3, 0x001080C0},
      {2, 0x001080C0},
      {4, 0x00C08010},
      {5, 0x001080C0},
      {9, (0x18u << 11) | (0x20u << 5) | 0x02u},
      {8, (0x02u << 11) | (0x20u << 5) | 0x18u},
  };
  for (const Case& c : cases) {
    auto surface = Picture(c.format, 4, 2);
    CxImage picture = SolidPicture(4, 2, colour);
    ASSERT_TRUE(PutPicture(*surface, picture, 0)) << c.format;
    EXPECT_EQ(PixelValue(*surface, 3, 1) & (c.format < 4 ? 0x00FFFFFF : 0xFFFFFFFF), c.value) << c.format;
  }
}

// A one-pixel-high picture one pixel wider than its YUV surface is fitted to one row, not to 0
// rows (which would fail the resampling and so the whole load, again and again).
TEST_F(SurfaceTest, PutPictureFitsAOnePixelPictureIntoANarrowerSurface) {
  auto surface = Picture(kFormatYuy2, 4, 1);
  CxImage picture = SolidPicture(5, 1, RGB(255, 0, 0));
  ASSERT_TRUE(PutPicture(*surface, picture, 0));
  EXPECT_EQ(PixelBytes(*surface, 2, 0), (std::vector<std::uint8_t>{65, 90, 65, 239}));
}

// A fill (the overlay's background, the screen buffer, the scroll background) and a picture of
// the same colour store the same pixel value in every RGB format, the BGR ones included.
TEST_F(SurfaceTest, FillsAndPicturesOfOneColourMatchInEveryRgbFormat) {
  const COLORREF colour = RGB(0xC0, 0x80, 0x10);
  const DWORD fillColour = 0x00C08010;  // the same colour as 0x00RRGGBB
  for (int format = 0; format <= 9; ++format) {
    auto pictureSurface = Picture(format, 4, 2);
    CxImage picture = SolidPicture(4, 2, colour);
    ASSERT_TRUE(PutPicture(*pictureSurface, picture, 0)) << format;
    auto filled = Picture(format, 4, 2);
    ASSERT_TRUE(filled->Fill(fillColour)) << format;
    EXPECT_EQ(PixelBytes(*filled, 1, 1), PixelBytes(*pictureSurface, 1, 1)) << format;
  }
}

// Where the picture does not cover its surface, PutPicture leaves the fill colour, also on the
// BGR and YUV formats (the YUV conversion reads a memory bitmap that is black around the
// picture, which must not reach the surface).
TEST_F(SurfaceTest, PutPictureKeepsTheFillAroundASmallerPicture) {
  const DWORD white = 0x00FFFFFF, blue = 0x000000FF;
  {
    // 3 x 2 red into 4 x 2 YUY2: kept at x = 0; pixel 3 of each row is fill.
    auto surface = Picture(kFormatYuy2, 4, 2);
    CxImage picture = SolidPicture(3, 2, RGB(255, 0, 0));
    ASSERT_TRUE(PutPicture(*surface, picture, white));
    EXPECT_EQ(PixelBytes(*surface, 2, 1), (std::vector<std::uint8_t>{65, 90, 219, 128}));
  }
  {
    // 5 x 4 red into 4 x 4 UYVY: fitted to 4 x 3 at y = 0 (4 * 4 / 5 = 3); row 3 is fill.
    auto surface = Picture(kFormatUyvy, 4, 4);
    CxImage picture = SolidPicture(5, 4, RGB(255, 0, 0));
    ASSERT_TRUE(PutPicture(*surface, picture, blue));
    EXPECT_EQ(PixelBytes(*surface, 0, 2), (std::vector<std::uint8_t>{90, 65, 239, 65}));
    const YuvColour fill = RgbToYuv(0, 0, 255);
    EXPECT_EQ(PixelBytes(*surface, 0, 3), (std::vector<std::uint8_t>{fill.u, fill.y, fill.v, fill.y}));
  }
  {
    // The same on a BGR format: the fill in the surface's own order.
    auto surface = Picture(3, 4, 4);
    CxImage picture = SolidPicture(5, 4, RGB(255, 0, 0));
    ASSERT_TRUE(PutPicture(*surface, picture, blue));
    EXPECT_EQ(PixelValue(*surface, 0, 2) & 0x00FFFFFF, 0x000000FFu) << "red, stored blue-first";
    EXPECT_EQ(PixelValue(*surface, 0, 3) & 0x00FFFFFF, 0x00FF0000u) << "blue, stored blue-first";
  }
}

TEST_F(SurfaceTest, PutPictureConvertsPixelPairsIntoYuv) {
  auto surface = Picture(kFormatYuy2, 2, 1);
  CxImage picture = MakePicture(2, 1, [](int x, int) { return x == 0 ? RGB(255, 0, 0) : RGB(10, 200, 30); });
  ASSERT_TRUE(PutPicture(*surface, picture, 0x00FFFFFF));
  // Y0 of red, U of the left (red) pixel, Y1 of the right pixel, V of the right pixel.
  EXPECT_EQ(PixelBytes(*surface, 0, 0), (std::vector<std::uint8_t>{65, 90, 106, 56}));
}

TEST_F(SurfaceTest, OverlaysTakeTheFirstChainAndFormatTheDriverAccepts) {
  struct Case {
    platform::ddraw::FormatSet formats;
    int maxBackBuffers;
    int format;
    int backBuffers;
  } cases[] = {
      {platform::ddraw::FormatSet::AllOverlayFormats(), 2, 0, 2},
      {platform::ddraw::FormatSet{SurfaceFormat::Uyvy}, 1, kFormatUyvy, 1},
      {platform::ddraw::FormatSet{SurfaceFormat::Rgb565, SurfaceFormat::Yuy2}, 0, 9, 0},
  };
  for (const Case& c : cases) {
    SetProfile([&](auto& profile) {
      profile.overlayFormats = c.formats;
      profile.maxBackBuffers = c.maxBackBuffers;
    });
    COverlaySurface overlay(directDraw_->Interface(), kWidth, kHeight, kOverlayCaps, kPictureFlags);
    EXPECT_FALSE(overlay.Failed());
    EXPECT_EQ(overlay.FormatIndex(), c.format);
    EXPECT_EQ(overlay.BackBufferCount(), c.backBuffers);
    std::unique_ptr<CPictureSurface> back(overlay.BackBuffer());
    EXPECT_EQ(back->Interface() != nullptr, c.backBuffers > 0);
    EXPECT_EQ(back->FormatIndex(), c.format);
    EXPECT_EQ(back->Width(), kWidth);
  }
  SetProfile([](auto& profile) { profile.overlays = false; });
  COverlaySurface refused(directDraw_->Interface(), kWidth, kHeight, kOverlayCaps, kPictureFlags);
  EXPECT_TRUE(refused.Failed());
  EXPECT_EQ(refused.BackBufferCount(), 0);
}

TEST_F(SurfaceTest, AWrapperWithoutASurfaceFailsEveryOperation) {
  CPictureSurface empty(nullptr, kWidth, kHeight, 1);
  auto source = Picture(1, 4, 4);
  EXPECT_FALSE(empty.BltFast(0, 0, source.get(), 0, 0, 4, 4, DDBLTFAST_WAIT));
  EXPECT_FALSE(empty.Fill(0));
  EXPECT_FALSE(empty.Restore());
  EXPECT_FALSE(empty.AttachClipper(nullptr));
  empty.Blt(0, 0, 4, 4, source.get(), 0, 0, 4, 4, DDBLT_WAIT, nullptr);  // reports nothing, must not crash
}

TEST_F(SurfaceTest, BltFastCopiesBetweenSurfacesAndRefusesBadRectangles) {
  auto source = Picture(1, 4, 4);
  auto dest = Picture(1, 8, 8);
  ASSERT_TRUE(source->Fill(0x00123456));
  ASSERT_TRUE(dest->Fill(0));
  EXPECT_TRUE(dest->BltFast(4, 4, source.get(), 0, 0, 4, 4, DDBLTFAST_WAIT));
  EXPECT_EQ(PixelValue(*dest, 7, 7), 0x00123456u);
  EXPECT_FALSE(dest->BltFast(5, 5, source.get(), 0, 0, 4, 4, DDBLTFAST_WAIT));
  EXPECT_FALSE(dest->BltFast(0, 0, source.get(), 2, 0, 2, 4, DDBLTFAST_WAIT));
  EXPECT_FALSE(dest->BltFast(-1, 0, source.get(), 0, 0, 1, 1, DDBLTFAST_WAIT));
}

TEST_F(SurfaceTest, NativeSurfacesUseTheDisplayFormatAndCopyOnlyPicturesOfTheirSize) {
  SetMode(16);
  CDirectDraw directDraw(nullptr);
  CNativeSurface native(directDraw.Interface(), 20, 15, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY,
                        DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH);
  ASSERT_FALSE(native.Failed());
  DDPIXELFORMAT format{};
  ASSERT_EQ(native.Interface()->GetPixelFormat(&format), DD_OK);
  EXPECT_EQ(format.dwRGBBitCount, 16u);
  EXPECT_EQ(format.dwGBitMask, 0x07E0u);
  CxImage other = SolidPicture(10, 15, RGB(255, 255, 255));
  EXPECT_FALSE(native.CopyPicture(other));
  CxImage exact = SolidPicture(20, 15, RGB(255, 0, 0));
  EXPECT_TRUE(native.CopyPicture(exact));
  EXPECT_EQ(PixelValue(native, 19, 14), 0xF800u);
  CNativeSurface none(directDraw.Interface(), 0, 15, DDSCAPS_OFFSCREENPLAIN, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH);
  EXPECT_TRUE(none.Failed());
}

TEST_F(SurfaceTest, WindowSurfacesAreClippedPrimaries) {
  CWindowSurface window(directDraw_->Interface(), nullptr);
  ASSERT_FALSE(window.Failed());
  auto source = Picture(1, 8, 8);
  ASSERT_TRUE(source->Fill(0x00ABCDEF));
  window.Blt(36, 26, 44, 34, source.get(), 0, 0, 8, 8, DDBLT_WAIT, nullptr);  // clipped, not refused
  EXPECT_EQ(PixelValue(window, 39, 29), 0x00ABCDEFu);
  EXPECT_EQ(PixelValue(window, 35, 29), 0x003A6EA5u) << "the desktop around it";
}

}  // namespace
}  // namespace displaytest
