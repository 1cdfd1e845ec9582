// The display emulation presenting to the root window: the desktop with an overlay shown behind
// its key colour, and every flip of a transition's frames, reach the X screen.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present_backend.h"
#include "platform/x11/root_presenter.h"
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

class EmulationOnX11Test : public XvfbTest {
 protected:
  void SetUp() override {
    StartServer("1024x768x24");
    if (IsSkipped() || HasFatalFailure()) return;
    presenter_ = platform::x11::RootPresenter::Open(server_->display());
    ASSERT_TRUE(presenter_);
    platform::ddraw::SetPresentBackend(presenter_);
    IDirectDraw* first = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
    ASSERT_EQ(first->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw_)), S_OK);
    first->Release();
    directDraw_->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED);
  }
  void TearDown() override {
    for (IDirectDrawSurface7* surface : surfaces_) surface->Release();
    if (directDraw_) directDraw_->Release();
    if (presenter_) platform::ddraw::SetPresentBackend(nullptr);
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
  std::shared_ptr<platform::x11::RootPresenter> presenter_;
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

}  // namespace
}  // namespace x11_test
