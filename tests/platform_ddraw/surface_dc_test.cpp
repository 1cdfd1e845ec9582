/*
 * Checks drawing with GDI on a DirectDraw surface: for each RGB format in the table a pixel is set
 * through the surface's context and read back from the surface after ReleaseDC. While a context is
 * out, a second GetDC and a Lock are refused.
 */
#include "platform/gdi/gdi.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

class SurfaceDcTest : public DirectDrawFixture {};

// A device context writes the standard layout of the surface's depth, whatever the masks.
TEST_F(SurfaceDcTest, ContextsWriteTheStandardLayoutOfTheDepth) {
  struct Case {
    SurfaceFormat format;
    // As 5-5-5 the colour is 31, 16, 8, giving 0x7E08; as 5-6-5 it is 31, 32, 8, giving 0xFC08.
    DWORD written;  // RGB(255, 128, 64) as stored
  } cases[] = {
      {SurfaceFormat::Xrgb8888, 0x00FF8040}, {SurfaceFormat::Xbgr8888, 0x00FF8040}, {SurfaceFormat::Rgb888, 0x00FF8040},
      {SurfaceFormat::Bgr888, 0x00FF8040},   {SurfaceFormat::Xrgb1555, 0x7E08},     {SurfaceFormat::Bgr565, 0xFC08},
      {SurfaceFormat::Rgb565, 0xFC08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    Surface surface = Offscreen(4, 3, c.format);
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    HDC second = nullptr;
    EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
    DDSURFACEDESC2 desc = EmptyDesc();
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    SetPixel(dc, 2, 1, RGB(255, 128, 64));
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(PixelAt(surface.get(), 2, 1), c.written);
  }
  // A YUV surface gives out no context, and the handle stays null.
  Surface yuv = Offscreen(4, 2, SurfaceFormat::Uyvy);
  HDC dc = nullptr;
  EXPECT_EQ(yuv->GetDC(&dc), DDERR_CANTCREATEDC);
  EXPECT_EQ(dc, nullptr);
}

}  // namespace
}  // namespace ddtest
