/*
 * Checks which surfaces survive a display mode change, what a restored or newly made surface
 * contains, and how video memory and the driver profile limit what can be created. The tests
 * change the mode, the profile or an object's references through the fixture, then read the
 * returned codes, single pixels and VideoMemoryInUse(). Profiles and desktop colours are set
 * before the calls that depend on them, because surfaces are judged and filled when they are
 * created or restored.
 */
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

using platform::ddraw::DriverProfile;
using platform::ddraw::SetDriverProfile;
using platform::ddraw::VideoMemoryInUse;

class LostSurfaceTest : public DirectDrawFixture {};

TEST_F(LostSurfaceTest, AModeChangeLosesVideoMemoryAndRestoreBringsItBackAsTheDesktop) {
  // RGB() packs red into the lowest byte, so this value is 0x00A56E3A; the pixels checked below
  // hold red highest, 0x3A6EA5.
  SetDesktopColour(RGB(0x3A, 0x6E, 0xA5));
  Surface primary = Primary();
  Surface overlay = Overlay(SurfaceFormat::Xrgb8888, 1);
  Surface back = BackBuffer(overlay.get());
  Surface video = Offscreen(8, 8, SurfaceFormat::Xrgb8888, DDSCAPS_VIDEOMEMORY);
  Surface system = Offscreen(8, 8, SurfaceFormat::Xrgb8888, DDSCAPS_SYSTEMMEMORY);
  PaintAll(video.get(), 0x00ABCDEF);
  PaintAll(system.get(), 0x00123456);
  // Taken with every surface intact, as the figure that restoring must bring back.
  const std::uint64_t held = VideoMemoryInUse();
  ASSERT_GT(held, 0u);

  // Depth first, then size: 32 bits at 32 x 24.
  SetMode(32, 32, 24);
  for (IDirectDrawSurface7* surface : {primary.get(), overlay.get(), back.get(), video.get()}) {
    EXPECT_EQ(surface->IsLost(), DDERR_SURFACELOST);
  }
  EXPECT_EQ(system->IsLost(), DD_OK);
  EXPECT_EQ(VideoMemoryInUse(), 0u) << "lost surfaces hold no video memory";
  // A lost surface fails the blit as destination and, in the next line, as source, even though the
  // system memory surface at the other end is intact.
  EXPECT_EQ(video->BltFast(0, 0, system.get(), nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(system->BltFast(0, 0, video.get(), nullptr, DDBLTFAST_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(overlay->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(Fill(video.get(), 0), DDERR_SURFACELOST);

  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
  // Restored memory holds nothing from before: it shows the desktop's colour, as the screen does.
  EXPECT_EQ(PixelAt(video.get(), 3, 3), 0x3A6EA5u);
  EXPECT_EQ(overlay->Restore(), DD_OK);
  EXPECT_EQ(back->IsLost(), DD_OK) << "restoring the front restores its chain";
  EXPECT_EQ(PixelAt(overlay.get(), 0, 0), 0x3A6EA5u);
  EXPECT_EQ(PixelAt(back.get(), 31, 23), 0x3A6EA5u);
  // The old primary is still lost here, so the equality also shows that it adds nothing to the
  // count: the overlay, its back buffer and the video surface make up all of it.
  EXPECT_EQ(VideoMemoryInUse(), held);
  EXPECT_EQ(primary->Restore(), DDERR_WRONGMODE) << "the old primary does not fit the new mode";
  Surface newPrimary = Primary();
  EXPECT_EQ(newPrimary->IsLost(), DD_OK);
  DDSURFACEDESC2 desc = EmptyDesc();
  ASSERT_EQ(newPrimary->GetSurfaceDesc(&desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 32u);
  EXPECT_EQ(desc.dwHeight, 24u);
}

// Worked by hand from RGB(0x3A, 0x6E, 0xA5): 5-6-5 keeps 0x07, 0x1B, 0x14; 5-5-5 keeps 0x07, 0x0D, 0x14.
TEST_F(LostSurfaceTest, SurfacesMadeForANewModeStartAsTheDesktopColourInTheirFormat) {
  SetDesktopColour(RGB(0x3A, 0x6E, 0xA5));
  SetMode(16, 64, 48);
  struct Case {
    SurfaceFormat format;
    DWORD memory;
    DWORD expected;
  };
  // Expected values are packed in the surface's own format, not the mode's. For 5-6-5, 0x07 << 11
  // | 0x1B << 5 | 0x14 = 0x3B74; for 5-5-5, 0x07 << 10 | 0x0D << 5 | 0x14 = 0x1DB4.
  const Case cases[] = {{SurfaceFormat::Xrgb8888, DDSCAPS_SYSTEMMEMORY, 0x3A6EA5},
                        {SurfaceFormat::Rgb888, DDSCAPS_VIDEOMEMORY, 0x3A6EA5},
                        {SurfaceFormat::Rgb565, DDSCAPS_VIDEOMEMORY, 0x3B74},
                        {SurfaceFormat::Xrgb1555, DDSCAPS_SYSTEMMEMORY, 0x1DB4}};
  for (const Case& c : cases) {
    Surface surface = Offscreen(16, 8, c.format, c.memory);
    ASSERT_TRUE(surface);
    EXPECT_EQ(PixelAt(surface.get(), 0, 0), c.expected) << static_cast<int>(c.format);
    EXPECT_EQ(PixelAt(surface.get(), 15, 7), c.expected) << static_cast<int>(c.format);
  }
}

TEST_F(LostSurfaceTest, VideoMemoryRunsOutAndSurfacesFallBackToSystemMemory) {
  DriverProfile profile;
  profile.videoMemoryBytes = 8 * 8 * 4;  // room for one 8 x 8 32-bit surface
  SetDriverProfile(profile);
  Surface first = Offscreen(8, 8, SurfaceFormat::Xrgb8888, DDSCAPS_VIDEOMEMORY);
  DDSURFACEDESC2 desc = EmptyDesc();
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 8;
  desc.ddpfPixelFormat = platform::ddraw::DescribeFormat(SurfaceFormat::Xrgb8888);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
  Surface second;
  // The first surface uses all 256 bytes. A request that names video memory fails instead of
  // moving to system memory, and so does an overlay.
  EXPECT_EQ(Create(desc, second), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Xrgb8888, 0, second, 8, 8), DDERR_OUTOFVIDEOMEMORY);

  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;  // no memory named: video memory if there is any
  ASSERT_EQ(Create(desc, second), DD_OK);
  DDSCAPS2 caps{};
  ASSERT_EQ(second->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);

  first.Reset();
  // Zero although the second surface is still alive: system memory is not counted. The overlay
  // below then needs exactly the 256 bytes allowed, so the limit itself still fits.
  EXPECT_EQ(VideoMemoryInUse(), 0u);
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Xrgb8888, 0, second, 8, 8), DD_OK);
}

TEST_F(LostSurfaceTest, TheProfileDecidesWhatAnOverlayMayBe) {
  DriverProfile profile;
  profile.overlayFormats = platform::ddraw::FormatSet{SurfaceFormat::Uyvy};
  profile.maxBackBuffers = 1;
  SetDriverProfile(profile);
  Surface overlay;
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Xrgb8888, 1, overlay), DDERR_INVALIDPIXELFORMAT);
  // UYVY is allowed, so only the count is at fault: two back buffers against a limit of one. The
  // next line asks for exactly one and succeeds.
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Uyvy, 2, overlay), DDERR_INVALIDCAPS);
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Uyvy, 1, overlay), DD_OK);
  Surface picture = Offscreen(8, 8, SurfaceFormat::Xrgb8888, DDSCAPS_VIDEOMEMORY);
  EXPECT_TRUE(picture) << "off-screen surfaces keep every format";

  profile.overlays = false;
  SetDriverProfile(profile);
  DDCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(directDraw_->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwCaps & DDCAPS_OVERLAY, 0u);
  // The format and count would pass the earlier profile, so the refusal comes from overlays being
  // switched off.
  EXPECT_EQ(CreateOverlay(SurfaceFormat::Uyvy, 0, overlay), DDERR_INVALIDCAPS);
  // The same structure was accepted with its full size, so dwSize alone makes this call fail.
  caps.dwSize = 124;
  EXPECT_EQ(directDraw_->GetCaps(&caps, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(LostSurfaceTest, WithoutVersionSevenTheInterfaceIsRefused) {
  DriverProfile profile;
  profile.directDraw7 = false;
  SetDriverProfile(profile);
  EXPECT_FALSE(OpenDirectDraw());
}

TEST_F(LostSurfaceTest, ReleasingOwnersEndsTheirSurfaces) {
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  Surface back = BackBuffer(front.get());
  // A count of 2 means the test held the only reference, so the back buffer adds none to its
  // front. Reset() below therefore really ends the front.
  EXPECT_EQ(front->AddRef(), 2u);
  EXPECT_EQ(front->Release(), 1u);
  front.Reset();
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST) << "the chain ends with its front buffer";
  EXPECT_EQ(VideoMemoryInUse(), 0u);

  Surface video = Offscreen(8, 8, SurfaceFormat::Xrgb8888, DDSCAPS_VIDEOMEMORY);
  directDraw_.Reset();
  // The test's own reference keeps the surface object callable after its DirectDraw object has
  // gone; only its memory is given up.
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST) << "surfaces end with their DirectDraw object";
  EXPECT_EQ(VideoMemoryInUse(), 0u);
}

}  // namespace
}  // namespace ddtest
