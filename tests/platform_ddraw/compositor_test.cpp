/*
 * Checks what the virtual display shows when a primary surface and an overlay are combined. Tests
 * set the desktop colour, paint the surfaces, show the overlay with or without a colour key, and
 * compare CaptureVisibleScreen with expected pixels. A presenter separately sends frames to the
 * virtual screen, so WaitForPresentation has to come before its frame or its counters are read.
 * Desktop colour, display mode and driver profile are state outside the surfaces, which the
 * fixture resets around each test.
 */
#include <chrono>
#include <thread>

#include "platform/virtual/virtual_screen.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

using platform::ddraw::CaptureVisibleScreen;
using platform::ddraw::WaitForPresentation;

// A COLORREF keeps red in its lowest byte, while a 32-bit pixel keeps blue there. This colour is
// therefore 0x182400 as a COLORREF and 0x002418 as the pixel value that the tests pass as key.
constexpr COLORREF kKeyColour = RGB(0, 36, 24);

class CompositorTest : public DirectDrawFixture {};

// The desktop is painted in the key colour, so the primary holds the key everywhere except where
// the test fills it. The overlay must appear in exactly the remaining pixels.
TEST_F(CompositorTest, TheOverlayShowsExactlyWhereThePrimaryHoldsTheKey) {
  SetDesktopColour(kKeyColour);
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Xrgb8888, 0);
  PaintAll(overlay.get(), 0x00112233);
  ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), 0x002418), DD_OK);
  RECT window{5, 5, 15, 10};
  ASSERT_EQ(Fill(primary.get(), 0x00FF0000, &window), DD_OK);
  // One step away from the key in blue. The match must be exact, so this single pixel has to stay
  // visible instead of the overlay.
  RECT nearKey{20, 20, 21, 21};
  ASSERT_EQ(Fill(primary.get(), 0x002419, &nearKey), DD_OK);

  auto screen = CaptureVisibleScreen();
  ASSERT_EQ(screen.width, kWidth);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool covered = (x >= 5 && x < 15 && y >= 5 && y < 10) || (x == 20 && y == 20);
      std::uint32_t expected = covered ? (x == 20 ? 0x002419u : 0x00FF0000u) : 0x00112233u;
      ASSERT_EQ(screen.At(x, y), expected) << x << "," << y;
    }
  }

  ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_HIDE, nullptr), DD_OK);
  EXPECT_EQ(CaptureVisibleScreen().At(0, 0), 0x00002418u) << "hidden: the desktop's own colour";
}

TEST_F(CompositorTest, APlacedOverlayCoversOnlyItsDestination) {
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Rgb565, 0);
  PaintAll(overlay.get(), 0xF800);
  // A 10 x 10 source is stretched to 20 x 10. No key is given, so the overlay hides whatever the
  // primary holds there, and 0xF800 is shown widened to 0x00FF0000.
  RECT source{0, 0, 10, 10}, dest{10, 10, 30, 20};
  ASSERT_EQ(overlay->UpdateOverlay(&source, primary.get(), &dest, DDOVER_SHOW, nullptr), DD_OK);
  auto screen = CaptureVisibleScreen();
  EXPECT_EQ(screen.At(10, 10), 0x00FF0000u);
  EXPECT_EQ(screen.At(29, 19), 0x00FF0000u);
  EXPECT_EQ(screen.At(9, 10), 0x003A6EA5u) << "the default desktop colour";
  EXPECT_EQ(screen.At(30, 19), 0x003A6EA5u);
  // The right edge, 41, is one past the 40-pixel screen, so the whole placement is refused and not
  // cut.
  RECT outside{20, 20, 41, 30};
  EXPECT_EQ(overlay->UpdateOverlay(&source, primary.get(), &outside, DDOVER_SHOW, nullptr), DDERR_INVALIDRECT);
  DDOVERLAYFX fx{};
  // ShowKeyed passes sizeof(fx) here; with this other size the call must answer
  // DDERR_INVALIDPARAMS.
  fx.dwSize = 52;
  EXPECT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW | DDOVER_DDFX, &fx),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(primary->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DDERR_NOTAOVERLAYSURFACE);
}

TEST_F(CompositorTest, YuvOverlaysAreConvertedForDisplay) {
  // Luma runs from 16 for black to 235 for white, and chroma 128 is neutral. The third sample is
  // pure red, which shows whether u and v are taken in the right order.
  struct Sample {
    BYTE y, u, v;
    std::uint32_t shown;
  } samples[] = {{235, 128, 128, 0x00FFFFFF}, {16, 128, 128, 0}, {81, 90, 240, 0x00FF0000}};
  for (SurfaceFormat format : {SurfaceFormat::Uyvy, SurfaceFormat::Yuy2}) {
    Surface primary = Primary();
    Surface overlay = Overlay(format, 0);
    DDSURFACEDESC2 desc = EmptyDesc();
    ASSERT_EQ(overlay->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto* row = static_cast<BYTE*>(desc.lpSurface);
    // Four bytes hold two pixels that share one u and one v. The samples repeat every three pairs:
    // pixels 0 and 1 are white, 2 and 3 black, 4 and 5 red. The checks read row 0, the one written
    // here.
    for (int pair = 0; pair < kWidth / 2; ++pair) {
      const Sample& s = samples[pair % 3];
      BYTE* p = row + pair * 4;
      if (format == SurfaceFormat::Uyvy) {
        p[0] = s.u, p[1] = s.y, p[2] = s.v, p[3] = s.y;
      } else {
        p[0] = s.y, p[1] = s.u, p[2] = s.y, p[3] = s.v;
      }
    }
    ASSERT_EQ(overlay->Unlock(nullptr), DD_OK);
    ASSERT_EQ(overlay->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DD_OK);
    auto screen = CaptureVisibleScreen();
    for (int x = 0; x < 6; ++x) EXPECT_EQ(screen.At(x, 0), samples[(x / 2) % 3].shown) << x;

    // Keyed, with runs of the key that begin and end inside a pixel pair.
    SetDesktopColour(kKeyColour);
    // Each one-pixel mark covers the first half of a pair, so the overlay resumes at x = 3 and x =
    // 7, in the second half. Those pixels must still use the chroma of their own pair.
    RECT icon{2, 0, 3, 1}, other{6, 0, 7, 1};
    ASSERT_EQ(Fill(primary.get(), 0x00FFFFFF, &icon), DD_OK);
    ASSERT_EQ(Fill(primary.get(), 0x00FFFFFF, &other), DD_OK);
    ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), 0x002418), DD_OK);
    screen = CaptureVisibleScreen();
    for (int x = 0; x < 9; ++x) {
      const std::uint32_t expected = (x == 2 || x == 6) ? 0x00FFFFFFu : samples[(x / 2) % 3].shown;
      EXPECT_EQ(screen.At(x, 0), expected) << x;
    }
    // The presenter has to catch up before its frame can be compared with the composition captured
    // above.
    WaitForPresentation();
    EXPECT_EQ(platform::virtual_desktop::TheVirtualScreen()->Frame().pixels, screen.pixels);
    SetDesktopColour(RGB(0x3A, 0x6E, 0xA5));
  }
}

// A 16-bit desktop paints the key colour in its own layout, and an overlay keyed with that
// value shows there.
TEST_F(CompositorTest, SixteenBitDesktopsPaintTheKeyInTheirOwnLayout) {
  // The key pixel is the desktop colour cut to each layout. Green 36 and blue 24 give 9 << 5 | 3 =
  // 0x0123 with six green bits, and 4 << 5 | 3 = 0x0083 with five.
  struct Case {
    platform::ddraw::SixteenBitLayout layout;
    DWORD keyPixel;
    DWORD greenMask;
  } cases[] = {{platform::ddraw::SixteenBitLayout::Rgb565, 0x0123, 0x07E0},
               {platform::ddraw::SixteenBitLayout::Xrgb1555, 0x0083, 0x03E0}};
  SetDesktopColour(kKeyColour);
  for (const Case& c : cases) {
    platform::ddraw::DriverProfile profile;
    profile.sixteenBitLayout = c.layout;
    platform::ddraw::SetDriverProfile(profile);
    SetMode(16);
    Surface primary = Primary();
    // Nothing has painted the primary, so this reads the desktop background in the layout chosen
    // above.
    EXPECT_EQ(PixelAt(primary.get(), 7, 7), c.keyPixel);
    DDSURFACEDESC2 mode = EmptyDesc();
    ASSERT_EQ(directDraw_->GetDisplayMode(&mode), DD_OK);
    EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(mode.ddpfPixelFormat.dwGBitMask, c.greenMask);
    Surface overlay = Overlay(SurfaceFormat::Xrgb8888, 0);
    // The overlay stays 32-bit on a 16-bit desktop; the key is compared with the primary's pixels,
    // not with the overlay's.
    PaintAll(overlay.get(), 0x00C0FFEE);
    ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), c.keyPixel), DD_OK);
    EXPECT_EQ(CaptureVisibleScreen().At(7, 7), 0x00C0FFEEu);
    ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), 0x0102), DD_OK);
    EXPECT_NE(CaptureVisibleScreen().At(7, 7), 0x00C0FFEEu) << "0x0102 is not the key colour here";
  }
}

// The presenter remembers where the desktop holds the key; every change of the desktop, the key
// or the overlay's place shows in the frames it sends exactly as a fresh composition of the
// screen shows it. The desktop alternates key and other pixels like the text of a label.
TEST_F(CompositorTest, PresentedFramesFollowEveryChangeOfTheDesktopAndTheKey) {
  auto screen = platform::virtual_desktop::TheVirtualScreen();
  SetDesktopColour(kKeyColour);
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Xrgb8888, 0);
  // Each overlay pixel encodes its own position, so a misplaced pixel shows up: (3, 10) holds
  // 0x00100A03.
  Paint(overlay.get(), [](int x, int y) { return static_cast<DWORD>(0x00100000 + y * 256 + x); });
  ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), 0x002418), DD_OK);
  // Compares the whole presented frame with a fresh composition, and returns that composition so
  // each step can also check single pixels. Without those checks, both could be wrong in the same
  // way.
  auto expectPresentedAsComposed = [&](const char* step) {
    WaitForPresentation();
    const auto composed = CaptureVisibleScreen();
    EXPECT_EQ(screen->Frame().pixels, composed.pixels) << step;
    return composed;
  };
  expectPresentedAsComposed("shown");

  // White falls where x + y divides by 3 in rows 10 to 13. At (2, 10) the sum is 12, so white
  // shows; at (3, 10) it is 13, so the key lets the overlay through.
  Paint(primary.get(), [](int x, int y) { return (y >= 10 && y < 14 && (x + y) % 3 == 0) ? 0x00FFFFFFu : 0x002418u; });
  auto composed = expectPresentedAsComposed("label on the desktop");
  EXPECT_EQ(composed.At(2, 10), 0x00FFFFFFu);
  EXPECT_EQ(composed.At(3, 10), 0x00100A03u);

  // The window ends before row 12, so (3, 11) turns red while (4, 12) still holds the key and
  // shows the overlay.
  RECT window{0, 0, 40, 12};
  ASSERT_EQ(Fill(primary.get(), 0x00FF0000, &window), DD_OK);
  composed = expectPresentedAsComposed("a window over part of it");
  EXPECT_EQ(composed.At(3, 11), 0x00FF0000u);
  EXPECT_EQ(composed.At(4, 12), 0x00100C04u);

  // With red as the key the roles swap: the window area now shows the overlay, and pixels holding
  // the former key appear as plain desktop colour.
  ASSERT_EQ(ShowKeyed(overlay.get(), primary.get(), 0xFF0000), DD_OK);
  composed = expectPresentedAsComposed("the key changed");
  EXPECT_EQ(composed.At(3, 11), 0x00100B03u);
  EXPECT_EQ(composed.At(4, 12), 0x002418u);

  SetDesktopColour(RGB(0xFF, 0, 0));  // the desktop repaints itself in the new key
  composed = expectPresentedAsComposed("the desktop colour changed");
  EXPECT_EQ(composed.At(3, 20), 0x00101403u);
}

TEST_F(CompositorTest, ThePresenterSendsOnlyWhatChangedAndNothingWhileNothingChanges) {
  auto screen = platform::virtual_desktop::TheVirtualScreen();
  Surface primary = Primary();
  // Frames still due from creating the primary must be sent before the counters are cleared, or
  // they would be counted as idle traffic.
  WaitForPresentation();
  screen->ResetStats();
  // At 60 Hz this spans about six refreshes, none of which may send anything.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(screen->Stats().presentations, 0u);

  // The 2 x 2 spot must arrive as one presentation of 4 pixels in one rectangle, not as a full 40
  // x 30 frame.
  RECT spot{3, 4, 5, 6};
  ASSERT_EQ(Fill(primary.get(), 0x00FFFFFF, &spot), DD_OK);
  WaitForPresentation();
  auto stats = screen->Stats();
  EXPECT_EQ(stats.presentations, 1u);
  EXPECT_EQ(stats.pixels, 4u);
  ASSERT_EQ(stats.lastRegion.size(), 1u);
  EXPECT_EQ(stats.lastRegion[0].left, 3);
  EXPECT_EQ(stats.lastRegion[0].bottom, 6);
  auto frame = screen->Frame();
  EXPECT_EQ(frame.At(4, 5), 0x00FFFFFFu);
  EXPECT_EQ(frame.pixels, CaptureVisibleScreen().pixels);
}

}  // namespace
}  // namespace ddtest
