// The display emulation on the X11 desktop installed as the process's backend (one Xvfb for the
// whole test program, see x11_desktop_environment.h): the desktop with an overlay shown behind
// its key colour and every flip of a transition reach the X screen; a RandR size change loses
// the surfaces, and the rebuilt ones show at the new size.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>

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
  IDirectDrawSurface7* OverlayWithBackBuffer(int width = kWidth, int height = kHeight) {
    DDSURFACEDESC2 desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_BACKBUFFERCOUNT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.dwBackBufferCount = 1;
    desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(platform::ddraw::SurfaceFormat::Xrgb8888);
    desc.ddsCaps.dwCaps = DDSCAPS_OVERLAY | DDSCAPS_VIDEOMEMORY | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(directDraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return Keep(surface);
  }
  // Shows the overlay over the primary wherever the primary holds the key colour.
  static HRESULT ShowBehindKey(IDirectDrawSurface7* front, IDirectDrawSurface7* primary) {
    DDOVERLAYFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dckDestColorkey.dwColorSpaceLowValue = fx.dckDestColorkey.dwColorSpaceHighValue = kKey;
    return front->UpdateOverlay(nullptr, primary, nullptr, DDOVER_SHOW | DDOVER_KEYDESTOVERRIDE, &fx);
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
  ASSERT_EQ(ShowBehindKey(front, primary), DD_OK);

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
    front = OverlayWithBackBuffer(width, height);
    ASSERT_TRUE(front);
    DDSCAPS2 caps{};
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    Keep(back);
    ASSERT_EQ(ShowBehindKey(front, primary), DD_OK);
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

// What the screen shows across a RandR size change, shot after shot: from the moment the desktop
// hears the change (well before the display emulation hears it settle and loses its surfaces)
// the root holds the desktop colour, and then only the picture drawn for the new size. Neither
// the frame of the old size (cut off, or tiled over a larger screen) nor memory a surface held
// before ever shows. Both ways: smaller, then back to the first size.
TEST_F(EmulationOnX11Test, NoPixelOfTheOldFrameShowsAcrossASizeChange) {
  if (!ProgramInstalled("xrandr")) GTEST_SKIP() << "xrandr is not installed";
  const std::string d = InstalledX11Display();
  constexpr std::uint32_t kDesktop = 0x207060;
  const COLORREF previousColour = GetSysColor(COLOR_BACKGROUND);
  int element = COLOR_BACKGROUND;
  const COLORREF desktopColour = RGB(0x20, 0x70, 0x60);
  ASSERT_TRUE(SetSysColors(1, &element, &desktopColour));

  // A flip chain of the screen's size keyed over the desktop, showing `colour` everywhere.
  auto showPicture = [&](int width, int height, DWORD colour) {
    IDirectDrawSurface7* primary = Primary();
    ASSERT_TRUE(primary);
    IDirectDrawSurface7* front = OverlayWithBackBuffer(width, height);
    ASSERT_TRUE(front);
    ASSERT_EQ(Fill(front, colour), DD_OK);
    ASSERT_EQ(ShowBehindKey(front, primary), DD_OK);
    ASSERT_EQ(Fill(primary, kKey), DD_OK);  // the overlay shows from here on
    ASSERT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, width - 1, height - 1) == colour; }, 3000));
  };
  // Pixels of the shot that are none of `allowed`, and the first of them.
  auto strayPixels = [](const platform::ddraw::XrgbImage& shot, std::initializer_list<std::uint32_t> allowed,
                        std::string& first) {
    int stray = 0;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const std::uint32_t pixel = shot.At(x, y) & 0xFFFFFF;
        if (std::find(allowed.begin(), allowed.end(), pixel) != allowed.end()) continue;
        if (stray++ == 0) first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(pixel);
      }
    }
    return stray;
  };
  // Switches the mode; the shots taken until the display emulation has lost the picture's
  // surfaces show the desktop colour only. Then the new picture is drawn at the new size, and
  // every shot until it stands whole holds the desktop colour or the new picture.
  auto change = [&](const char* mode, int width, int height, std::uint32_t oldColour, std::uint32_t newColour) {
    IDirectDrawSurface7* oldFront = surfaces_.back();
    ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--output", "screen", "--mode", mode}), 0);
    platform::ddraw::XrgbImage beforeLoss;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (oldFront->IsLost() != DDERR_SURFACELOST && std::chrono::steady_clock::now() < limit) {
      beforeLoss = CaptureRoot(*probe_);
    }
    ASSERT_EQ(oldFront->IsLost(), DDERR_SURFACELOST);
    ASSERT_EQ(beforeLoss.width, width) << "no shot was taken before the surfaces were lost";
    ASSERT_EQ(beforeLoss.height, height);
    std::string first;
    EXPECT_EQ(strayPixels(beforeLoss, {kDesktop}, first), 0)
        << "before the display heard the change: " << first << " (the old picture is " << oldColour << ")";

    std::atomic<bool> drawn{false};
    std::thread draw([&] {
      showPicture(width, height, newColour);
      drawn = true;
    });
    int shots = 0, strayShots = 0;
    std::string firstStray;
    while (!drawn) {
      const platform::ddraw::XrgbImage shot = CaptureRoot(*probe_);
      ++shots;
      if (strayPixels(shot, {kDesktop, newColour}, first) > 0 && strayShots++ == 0) firstStray = first;
    }
    draw.join();
    EXPECT_EQ(strayShots, 0) << "while drawing anew, in " << strayShots << " of " << shots << " shots: " << firstStray;
    const platform::ddraw::XrgbImage done = CaptureRoot(*probe_);
    EXPECT_EQ(strayPixels(done, {newColour}, first), 0) << "the new picture: " << first;
    EXPECT_GT(shots, 0);
  };

  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--newmode", "720x400_s", "30", "720", "730", "740", "750", "400", "410",
                             "420", "430"}), 0);
  ASSERT_EQ(RunOnDisplay(d, {"xrandr", "--addmode", "screen", "720x400_s"}), 0);
  showPicture(kWidth, kHeight, 0xFF0000);
  change("720x400_s", 720, 400, 0xFF0000, 0x0000FF);
  change("1024x768", kWidth, kHeight, 0x0000FF, 0xFFFF00);
  EXPECT_TRUE(WaitFor([&] { return GetSystemMetrics(SM_CXSCREEN) == kWidth; }, 5000));
  ASSERT_TRUE(SetSysColors(1, &element, &previousColour));
}

}  // namespace
}  // namespace x11_test
