// The display emulation on the X11 desktop installed as the process's backend (one Xvfb for the
// whole test program, see x11_desktop_environment.h): the desktop with an overlay shown behind
// its key colour and every flip of a transition reach the X screen; a RandR size change loses
// the surfaces, and the rebuilt ones show at the new size.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present_backend.h"
#include "platform/user/system_params.h"
#include "platform/x11/x11_desktop.h"
#include "tests/platform_x11/x11_desktop_environment.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

constexpr int kWidth = 1024;  // the emulation's display mode until a test sets another
constexpr int kHeight = 768;
constexpr DWORD kKey = 0x00002418;  // RGB(0, 36, 24) in a 32-bit surface

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  return desc;
}

HRESULT Fill(IDirectDrawSurface7* surface, DWORD value, RECT* area = nullptr) {
  DDBLTFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dwFillColor = value;
  return surface->Blt(area, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

class EmulationOnX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InstalledX11Desktop()) GTEST_SKIP() << "no X11 desktop (Xvfb is not available)";
    probe_ = platform::x11::XConnection::Open(InstalledX11Display());
    ASSERT_TRUE(probe_);
    IDirectDraw* first = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw_)), S_OK);
    first->Release();
    directDraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED);
  }
  void TearDown() override {
    for (IDirectDrawSurface7* surface : surfaces_) surface->Release();
    if (directDraw_) directDraw_->Release();
  }
  IDirectDrawSurface7* Keep(IDirectDrawSurface7* surface) {
    if (surface) surfaces_.push_back(surface);
    return surface;
  }
  IDirectDrawSurface7* Primary() {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(directDraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return Keep(surface);
  }
  IDirectDrawSurface7* OverlayWithBackBuffer() {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    desc.dwBackBufferCount = 1;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(platform::ddraw::SurfaceFormat::Xrgb8888);
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(directDraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return Keep(surface);
  }
  std::unique_ptr<platform::x11::XConnection> probe_;
  IDirectDraw7* directDraw_ = nullptr;
  std::vector<IDirectDrawSurface7*> surfaces_;
};

TEST_F(EmulationOnX11Test, EachFlipOfATransitionReachesTheRootBehindTheKeyColour) {
  IDirectDrawSurface7* primary = Primary();
  IDirectDrawSurface7* front = OverlayWithBackBuffer();
  ASSERT_TRUE(primary && front);
  DDSCAPS2 caps{};
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  IDirectDrawSurface7* back = nullptr;
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  Keep(back);

  // The desktop: the key colour, except a strip the desktop paints itself (icons, labels).
  ASSERT_EQ(Fill(primary, kKey), DD_OK);
  RECT strip{0, 700, kWidth, kHeight};
  ASSERT_EQ(Fill(primary, 0x00C0C0C0, &strip), DD_OK);
  ASSERT_EQ(Fill(front, 0x00000000), DD_OK);
  DDOVERLAYFX fx;
  std::memset(&fx, 0, sizeof fx);
  fx.dwSize = sizeof fx;
  fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = kKey;
  ASSERT_EQ(front->UpdateOverlay(nullptr, primary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx), DD_OK);

  const DWORD frames[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00, 0x0080FF80};
  for (DWORD colour : frames) {
    ASSERT_EQ(Fill(back, colour), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 512, 300) == colour; }, 2000))
        << std::hex << colour << " shows as " << PixelOnScreen(*probe_, 512, 300);
    EXPECT_EQ(PixelOnScreen(*probe_, 512, 740), 0xC0C0C0u);
  }
}

TEST_F(EmulationOnX11Test, ARandrSizeChangeLosesTheSurfacesAndTheRebuiltOnesShow) {
  if (!ProgramInstalled("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  IDirectDrawSurface7* primary = Primary();
  ASSERT_TRUE(primary);
  ASSERT_EQ(Fill(primary, 0x00336699), DD_OK);
  ASSERT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 1000, 700) == 0x336699u; }, 2000));

  const std::string d = InstalledX11Display();
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--newmode", "640x480_t", "25", "640", "650", "660", "670", "480", "490",
                             "500", "510"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--addmode", "screen", "640x480_t"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "640x480_t"}), 0);
  // The emulation hears the settled change: the primary of the old mode is lost.
  ASSERT_TRUE(WaitFor([&] { return primary->IsLost() == DDERR_SURFACELOST; }, 5000));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);

  // Recovery: a new primary, drawn again, fills the new screen.
  IDirectDrawSurface7* rebuilt = Primary();
  ASSERT_TRUE(rebuilt);
  ASSERT_EQ(Fill(rebuilt, 0x00996633), DD_OK);
  EXPECT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 639, 479) == 0x996633u; }, 2000));
  EXPECT_EQ(PixelOnScreen(*probe_, 0, 0), 0x996633u);

  // Back to the first mode for whatever runs next.
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "1024x768"}), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == 1024; }, 5000));
}

// The same flip chain over a desktop of key colour only: the frames are the overlay's buffers
// themselves. A RandR size change loses them; the root never names a freed pixmap meanwhile,
// and the chain rebuilt at the new size is shown from its own memory again.
TEST_F(EmulationOnX11Test, ScreenCoveringOverlaysAreShownFromTheirOwnMemoryAcrossASizeChange) {
  if (!ProgramInstalled("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  const std::string d = InstalledX11Display();
  auto flipIn = [&](IDirectDrawSurface7* front, IDirectDrawSurface7* back, DWORD colour, int x, int y) {
    EXPECT_EQ(Fill(back, colour), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    return WaitFor([&] { return PixelOnScreen(*probe_, x, y) == colour; }, 2000);
  };
  auto showChain = [&](int width, int height, IDirectDrawSurface7*& front, IDirectDrawSurface7*& back) {
    IDirectDrawSurface7* primary = Primary();
    ASSERT_TRUE(primary);
    ASSERT_EQ(Fill(primary, kKey), DD_OK);
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.dwBackBufferCount = 1;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(platform::ddraw::SurfaceFormat::Xrgb8888);
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    ASSERT_EQ(directDraw_->CreateSurface(&desc, &front, nullptr), DD_OK);
    Keep(front);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    Keep(back);
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = kKey;
    ASSERT_EQ(front->UpdateOverlay(nullptr, primary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx), DD_OK);
  };
  auto root = InstalledX11Desktop()->Root();
  const std::uint64_t lentBefore = root->Stats().lentFrames;
  IDirectDrawSurface7* front = nullptr;
  IDirectDrawSurface7* back = nullptr;
  showChain(kWidth, kHeight, front, back);
  for (DWORD colour : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) EXPECT_TRUE(flipIn(front, back, colour, 1023, 767));
  EXPECT_GE(root->Stats().lentFrames, lentBefore + 3);
  EXPECT_TRUE(root->IsOurs(root->PublishedPixmap()));

  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--newmode", "800x600_t", "40", "800", "810", "820", "830", "600", "610",
                             "620", "630"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--addmode", "screen", "800x600_t"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "800x600_t"}), 0);
  ASSERT_TRUE(WaitFor([&] { return front->IsLost() == DDERR_SURFACELOST; }, 5000));
  EXPECT_TRUE(PixmapAlive(*probe_, ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"))) << "the root names a live pixmap";

  const std::uint64_t lentAtChange = root->Stats().lentFrames;
  showChain(800, 600, front, back);
  EXPECT_TRUE(flipIn(front, back, 0x00FFFF00u, 799, 599));
  EXPECT_TRUE(flipIn(front, back, 0x0000FFFFu, 0, 0));
  EXPECT_GT(root->Stats().lentFrames, lentAtChange);
  EXPECT_TRUE(PixmapAlive(*probe_, ReadPixmapProperty(*probe_, "_XROOTPMAP_ID")));

  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", "1024x768"}), 0);
  EXPECT_TRUE(WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == 1024; }, 5000));
}

}  // namespace
}  // namespace x11_test
