#include <thread>

#include "platform/kernel/kernel.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

class FlipTest : public DirectDrawFixture {};

// Each buffer is marked with its own value; after a flip the surface objects keep their roles
// (front, first back buffer, second back buffer) and address the rotated memory.
TEST_F(FlipTest, FlipRotatesTheBuffersBehindTheSurfaceObjects) {
  struct Case {
    int backBuffers;
    std::vector<std::vector<DWORD>> afterFlips;  // front, back, second back after 1, 2 flips
  };
  const Case cases[] = {
      {1, {{101, 100}, {100, 101}}},
      {2, {{101, 102, 100}, {102, 100, 101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backBuffers);
    Surface front = Overlay(SurfaceFormat::Xrgb8888, c.backBuffers);
    std::vector<Surface> chain;
    chain.emplace_back(front.get());
    front->AddRef();
    for (int i = 0; i < c.backBuffers; ++i) chain.push_back(BackBuffer(chain.back().get()));
    for (std::size_t i = 0; i < chain.size(); ++i) PaintAll(chain[i].get(), 100 + static_cast<DWORD>(i));
    for (const auto& expected : c.afterFlips) {
      ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
      for (std::size_t i = 0; i < chain.size(); ++i) EXPECT_EQ(PixelAt(chain[i].get(), 0, 0), expected[i]) << i;
    }
  }
}

TEST_F(FlipTest, AFlipStaysPendingUntilTheNextVerticalBlank) {
  SetMode(32, kWidth, kHeight, 4);  // a vertical blank every 250 ms
  Surface primary = Primary();
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  Surface back = BackBuffer(front.get());
  Surface source = Offscreen(kWidth, kHeight, SurfaceFormat::Xrgb8888);
  PaintAll(front.get(), 0x000000FF);
  PaintAll(back.get(), 0x00FF0000);
  PaintAll(source.get(), 0x0000FF00);
  ASSERT_EQ(front->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DD_OK);
  EXPECT_EQ(platform::ddraw::CaptureVisibleScreen().At(5, 5), 0x000000FFu);

  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(back->BltFast(0, 0, source.get(), nullptr, 0), DDERR_WASSTILLDRAWING);
  EXPECT_EQ(front->BltFast(0, 0, source.get(), nullptr, 0), DDERR_WASSTILLDRAWING);
  DDSURFACEDESC2 desc = EmptyDesc();
  EXPECT_EQ(front->Lock(nullptr, &desc, 0, nullptr), DDERR_WASSTILLDRAWING);
  DDBLTFX fx{};
  fx.dwSize = sizeof(fx);
  EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_WASSTILLDRAWING);

  // With the wait flag the copy waits for the flip; the screen then shows the new front buffer.
  EXPECT_EQ(back->BltFast(0, 0, source.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(platform::ddraw::CaptureVisibleScreen().At(5, 5), 0x00FF0000u);
  EXPECT_EQ(PixelAt(back.get(), 5, 5), 0x0000FF00u);
}

TEST_F(FlipTest, OnlyTheFrontOfAChainCanFlip) {
  Surface single = Overlay(SurfaceFormat::Xrgb8888, 0);
  EXPECT_EQ(single->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  Surface back = BackBuffer(front.get());
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  Surface primary = Primary();
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  Surface none;
  EXPECT_EQ(single->GetAttachedSurface(&caps, none.out()), DDERR_NOTFOUND);
  EXPECT_EQ(back->GetAttachedSurface(&caps, none.out()), DDERR_NOTFOUND);
}

TEST_F(FlipTest, FlipIntervalsFollowTheProfile) {
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT | DDFLIP_INTERVAL2), DD_OK);
  platform::ddraw::DriverProfile profile;
  profile.flipIntervals = false;
  platform::ddraw::SetDriverProfile(profile);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT | DDFLIP_INTERVAL2), DDERR_INVALIDPARAMS);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  DDCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(directDraw_->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwCaps2 & DDCAPS2_FLIPINTERVAL, 0u);
}

// A worker draws and flips while another thread writes to the primary and reads the screen,
// as the change worker and the pan worker do; nothing is lost and the last frame is shown.
TEST_F(FlipTest, FlipsAndWritesFromSeveralThreadsStayConsistent) {
  const double scale = GetTimeScale();
  SetTimeScale(0.05);  // a vertical blank about every millisecond
  Surface primary = Primary();
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 2);
  Surface back = BackBuffer(front.get());
  ASSERT_EQ(front->UpdateOverlay(nullptr, primary.get(), nullptr, DDOVER_SHOW, nullptr), DD_OK);
  constexpr DWORD kFrames = 60;
  std::thread worker([&] {
    for (DWORD frame = 1; frame <= kFrames; ++frame) {
      EXPECT_EQ(Fill(back.get(), frame), DD_OK);
      EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }
  });
  for (int i = 0; i < 200; ++i) {
    RECT spot{i % kWidth, 0, i % kWidth + 1, 1};
    EXPECT_EQ(Fill(primary.get(), 0x00FFFFFF, &spot), DD_OK);
    if (i % 50 == 0) platform::ddraw::CaptureVisibleScreen();
  }
  worker.join();
  EXPECT_EQ(platform::ddraw::CaptureVisibleScreen().At(5, 5), kFrames);
  SetTimeScale(scale);
}

}  // namespace
}  // namespace ddtest
