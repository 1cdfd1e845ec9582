// Windowed use: a primary surface with a clipper bound to a window draws into that window's
// pixels, cut to the window, while it can be seen; the desktop's memory stays as it was.
#include "platform/ddraw/window_output.h"
#include "platform/user/user.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

class WindowedPrimaryTest : public DirectDrawFixture {
 protected:
  void SetUp() override {
    DirectDrawFixture::SetUp();
    // A top-level window with a child of 10 x 4 pixels.
    parent_ = CreateWindowEx(0, WC_DIALOG, "parent", WS_POPUP | WS_VISIBLE, 10, 5, 20, 10, nullptr, nullptr, nullptr,
                             nullptr);
    child_ =
        CreateWindowEx(0, WC_DIALOG, "child", WS_CHILD | WS_VISIBLE, 24, 8, 10, 4, parent_, nullptr, nullptr, nullptr);
    // The primary is described by its capabilities alone; it has no size of its own to ask for.
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(Create(desc, primary_), DD_OK);
    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(directDraw_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    // The clipper is bound to the child and not to the parent, so the child's 10 x 4 pixels are
    // what a blit can reach.
    ASSERT_EQ(clipper->SetHWnd(0, child_), DD_OK);
    ASSERT_EQ(primary_->SetClipper(clipper.get()), DD_OK);
    source_ = Offscreen(10, 4, SurfaceFormat::Xrgb8888, DDSCAPS_VIDEOMEMORY);
    // Every source pixel is different and none is 0: the row plus one stands in the red byte, the
    // column plus one in the blue. Column 3 of row 0 is 0x010004, and an undrawn 0 cannot be
    // mistaken for a source pixel.
    Paint(source_.get(), [](int x, int y) { return static_cast<DWORD>(0x010000 * (y + 1) + x + 1); });
  }
  void TearDown() override {
    // The surfaces go before the window that the primary's clipper is bound to. Destroying the
    // parent takes the child with it.
    primary_.Reset();
    source_.Reset();
    DestroyWindow(parent_);
    DirectDrawFixture::TearDown();
  }

  // The source onto the child's place, moved by dx columns.
  HRESULT BltIntoChild(int dx = 0) {
    // The rectangle is in screen coordinates, which is what a blit to the primary takes. Moving
    // both edges by dx keeps the size at that of the source, so nothing is stretched.
    RECT place{};
    GetWindowRect(child_, &place);
    place.left += dx;
    place.right += dx;
    return primary_->Blt(&place, source_.get(), nullptr, DDBLT_WAIT, nullptr);
  }

  HWND parent_ = nullptr;
  HWND child_ = nullptr;
  Surface primary_;
  Surface source_;
};

TEST_F(WindowedPrimaryTest, ABltLandsInTheWindowOnly) {
  const DWORD desktop = PixelAt(primary_.get(), 25, 9);
  // Moved by -3, source column x lands in window column x - 3: columns 3 to 9 fill window columns
  // 0 to 6, and columns 7 to 9 get nothing.
  ASSERT_EQ(BltIntoChild(-3), DD_OK);
  platform::ddraw::XrgbImage pixels = platform::ddraw::CaptureWindow(child_);
  ASSERT_EQ(pixels.width, 10);
  ASSERT_EQ(pixels.height, 4);
  EXPECT_EQ(pixels.At(0, 0), 0x010004u) << "source column 3";
  EXPECT_EQ(pixels.At(6, 3), 0x04000Au) << "source column 9";
  EXPECT_EQ(pixels.At(7, 0), 0u) << "past the source's place: not drawn";
  EXPECT_EQ(PixelAt(primary_.get(), 25, 9), desktop) << "the desktop's memory is not touched";
  ASSERT_EQ(BltIntoChild(), DD_OK);
  EXPECT_EQ(platform::ddraw::CaptureWindow(child_).At(9, 3), 0x04000Au);
}

TEST_F(WindowedPrimaryTest, NothingIsDrawnWhileTheWindowOrAParentIsHidden) {
  ShowWindow(parent_, SW_HIDE);
  // A blit into a hidden window still succeeds; the capture, with a width of 0, is what shows that
  // there was nothing to draw into.
  EXPECT_EQ(BltIntoChild(), DD_OK);
  EXPECT_EQ(platform::ddraw::CaptureWindow(child_).width, 0);
  // The parent is shown again first, so that the second half depends on the child's own state
  // alone.
  ShowWindow(parent_, SW_SHOW);
  ShowWindow(child_, SW_HIDE);
  EXPECT_EQ(BltIntoChild(), DD_OK);
  EXPECT_EQ(platform::ddraw::CaptureWindow(child_).width, 0);
}

TEST_F(WindowedPrimaryTest, AWindowPainterHearsEveryChange) {
  struct Painter : platform::ddraw::WindowPainter {
    void PaintWindow(HWND window, const RECT& area, const platform::ddraw::XrgbImage& pixels) override {
      painted = window;
      changed = area;
      corner = pixels.At(0, 0);
    }
    HWND painted = nullptr;
    RECT changed{};
    std::uint32_t corner = 0;
  };
  auto painter = std::make_shared<Painter>();
  platform::ddraw::SetWindowPainter(painter);
  ASSERT_EQ(BltIntoChild(), DD_OK);
  // The painter is set through a free function and would stay for later tests, so it is taken out
  // before the checks. The test's own reference keeps the object readable.
  platform::ddraw::SetWindowPainter(nullptr);
  EXPECT_EQ(painter->painted, child_);
  // The changed area is given in the window's own coordinates: its right and bottom are the
  // child's width and height, wherever the window stands on the screen.
  EXPECT_EQ(painter->changed.right, 10);
  EXPECT_EQ(painter->changed.bottom, 4);
  EXPECT_EQ(painter->corner, 0x010001u);
}

}  // namespace
}  // namespace ddtest
