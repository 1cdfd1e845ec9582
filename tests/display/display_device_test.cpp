/*
 * Tests CDisplayDevice against the emulated DirectDraw driver, from building its surfaces to
 * showing the keyed overlay and releasing everything. Each test shapes the driver profile or
 * display mode, calls Prepare, and then examines the SurfaceSet that the device fills in.
 * Prepare(false) reads the desktop colour afresh, whereas Prepare(true) rebuilds and keeps the
 * colour already known. Tests that look at the screen call ShowOverlay and ApplyKeyColour after
 * Prepare and read the composed picture back.
 */
#include "display/display_device.h"

#include <memory>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/ddraw/present_backend.h"
#include "tests/display/display_fixture.h"

namespace displaytest {
namespace {

using platform::ddraw::CaptureVisibleScreen;

// As a COLORREF this is 0x00A56E3A, red in the low byte; as a pixel it is 0x003A6EA5.
constexpr COLORREF kUserColour = RGB(58, 110, 165);  // the desktop's default colour

class DisplayDeviceTest : public DisplayFixture {
 protected:
  void TearDown() override {
    // The device goes first, so that its surfaces are released before the base class resets the
    // emulation they live in.
    device_.reset();
    DisplayFixture::TearDown();
  }
  // The device is built on the first call, so a profile set before that call is already in force
  // for its constructor.
  CDisplayDevice& Device() {
    if (!device_) device_ = std::make_unique<CDisplayDevice>(&set_, kKeyColour);
    return *device_;
  }
  void ExpectAllFiveMembers() {
    EXPECT_TRUE(set_.directDraw);
    EXPECT_TRUE(set_.overlay);
    EXPECT_TRUE(set_.backBuffer);
    EXPECT_TRUE(set_.screenBuffer);
    EXPECT_TRUE(set_.primary);
  }
  static COLORREF DesktopColour() { return GetSysColor(COLOR_BACKGROUND); }

  // Declared before device_, which holds a pointer to it and empties it when destroyed.
  SurfaceSet set_;
  std::unique_ptr<CDisplayDevice> device_;
};

TEST_F(DisplayDeviceTest, WithoutDirectDraw7TheDeviceIsMarked) {
  SetProfile([](auto& profile) { profile.directDraw7 = false; });
  EXPECT_TRUE(Device().NoDirectDraw7());
  EXPECT_EQ(set_.directDraw, nullptr);
}

TEST_F(DisplayDeviceTest, OverlaySupportFollowsTheDriver) {
  EXPECT_FALSE(Device().NoDirectDraw7());
  EXPECT_TRUE(Device().SupportsOverlay());
  // The device already exists here, so the changed answer shows that overlay support is asked of
  // the driver at each call and not remembered.
  SetProfile([](auto& profile) { profile.overlays = false; });
  EXPECT_FALSE(Device().SupportsOverlay());
}

TEST_F(DisplayDeviceTest, PrepareBuildsTheFiveSurfacesForTheMode) {
  ASSERT_TRUE(Device().Prepare(false));
  ExpectAllFiveMembers();
  EXPECT_EQ(Device().ScreenWidth(), kWidth);
  EXPECT_EQ(Device().ScreenHeight(), kHeight);
  EXPECT_EQ(Device().BitsPerPixel(), 32);
  EXPECT_EQ(Device().UserColour(), 0x003A6EA5u) << "red and blue exchanged into pixel order";
  EXPECT_EQ(set_.overlay->FormatIndex(), 0);
  // Two back buffers and the front surface make a chain of three.
  EXPECT_EQ(set_.overlay->BackBufferCount(), 2);
  EXPECT_EQ(set_.screenBuffer->FormatIndex(), 0);
  EXPECT_EQ(set_.screenBuffer->Width(), kWidth);
  EXPECT_TRUE(set_.backBuffer->Interface());
}

// 24- and 32-bit modes: the key colour's bytes as 0x00RRGGBB. 16-bit modes: the key colour as
// the desktop paints it in the display's own layout, so that the overlay shows there.
TEST_F(DisplayDeviceTest, TheKeyPixelIsTheKeyColourAsTheDisplayPaintsIt) {
  // The key colour has red 0x00, green 0x24 and blue 0x18. In 5-6-5, green is 0x24 >> 2 = 9 and
  // blue 0x18 >> 3 = 3, giving (9 << 5) | 3 = 0x0123. In 5-5-5, green is 0x24 >> 3 = 4, giving (4
  // << 5) | 3 = 0x0083.
  struct Case {
    int bits;
    platform::ddraw::SixteenBitLayout layout;
    DWORD keyPixel;
  } cases[] = {
      {32, platform::ddraw::SixteenBitLayout::Rgb565, 0x2418},
      {24, platform::ddraw::SixteenBitLayout::Rgb565, 0x2418},
      {16, platform::ddraw::SixteenBitLayout::Rgb565, 0x0123},
      {16, platform::ddraw::SixteenBitLayout::Xrgb1555, 0x0083},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPixel);
    SetProfile([&](auto& profile) { profile.sixteenBitLayout = c.layout; });
    SetMode(c.bits);
    ASSERT_TRUE(Device().Prepare(false));
    EXPECT_EQ(Device().KeyPixel(), c.keyPixel);

    // End to end: the overlay is filled with the user colour, shown keyed, and the desktop takes
    // the key colour: the screen looks unchanged; a picture drawn into the overlay shows.
    ASSERT_TRUE(Device().ShowOverlay());
    ASSERT_TRUE(Device().ApplyKeyColour());
    EXPECT_EQ(DesktopColour(), kKeyColour);
    platform::ddraw::DesktopBackgroundChanged();
    EXPECT_EQ(CaptureVisibleScreen().At(3, 3), 0x003A6EA5u);
    ASSERT_TRUE(set_.screenBuffer->Fill(0x00FFFFFF));
    ASSERT_TRUE(set_.overlay->BltFast(0, 0, set_.screenBuffer, 0, 0, 10, 10, DDBLTFAST_WAIT));
    EXPECT_EQ(CaptureVisibleScreen().At(3, 3), 0x00FFFFFFu);

    Device().HideOverlay();
    // The low four bits of each channel are masked off because 16-bit modes round them: 0x002418
    // becomes 0x002010, and a 5-bit green of 4 still reads as 0x20.
    EXPECT_EQ(CaptureVisibleScreen().At(3, 3) & 0x00F0F0F0u, 0x00002010u) << "hidden: the key colour shows";
    int element = COLOR_BACKGROUND;
    COLORREF user = kUserColour;
    // The next case reads the desktop colour afresh; without this it would take the key colour for
    // the user's colour and fail the first screen check.
    SetSysColors(1, &element, &user);
    device_.reset();
  }
}

TEST_F(DisplayDeviceTest, AnEightBitModeFailsPrepareWithoutTouchingTheSurfaces) {
  ASSERT_TRUE(Device().Prepare(false));
  COverlaySurface* overlay = set_.overlay;
  SetMode(8);
  EXPECT_FALSE(Device().Prepare(true));
  EXPECT_EQ(set_.overlay, overlay);
  // The depth is updated even though Prepare failed, so it describes the current mode and not the
  // surfaces still held.
  EXPECT_EQ(Device().BitsPerPixel(), 8);
  SetMode(16);
  EXPECT_TRUE(Device().Prepare(true));
}

TEST_F(DisplayDeviceTest, ASingleOverlayWithoutBackBuffersStillGivesAllFiveMembers) {
  SetProfile([](auto& profile) { profile.maxBackBuffers = 0; });
  ASSERT_TRUE(Device().Prepare(false));
  ExpectAllFiveMembers();
  EXPECT_EQ(set_.overlay->BackBufferCount(), 0);
  // The member is a wrapper without a surface behind it: callers need no null check on the member,
  // but its drawing calls return false.
  EXPECT_EQ(set_.backBuffer->Interface(), nullptr);
  EXPECT_FALSE(set_.backBuffer->BltFast(0, 0, set_.screenBuffer, 0, 0, 1, 1, DDBLTFAST_WAIT));
  EXPECT_FALSE(set_.backBuffer->Fill(0));
}

TEST_F(DisplayDeviceTest, TheUserColourSurvivesARebuild) {
  ASSERT_TRUE(Device().Prepare(false));
  ASSERT_TRUE(Device().ShowOverlay());
  ASSERT_TRUE(Device().ApplyKeyColour());
  ASSERT_EQ(DesktopColour(), kKeyColour);
  ASSERT_TRUE(Device().Prepare(true));
  EXPECT_EQ(Device().UserColour(), 0x003A6EA5u) << "not the key colour now on the desktop";
  // Rereading while the key colour is on the desktop makes it the user colour, which is why a
  // rebuild during display must pass true.
  ASSERT_TRUE(Device().Prepare(false));
  EXPECT_EQ(Device().UserColour(), 0x00002418u) << "read afresh: the key colour";
  EXPECT_TRUE(Device().ApplyKeyColour()) << "already the key colour: nothing to change";
}

TEST_F(DisplayDeviceTest, AModeChangeIsRecoveredByPrepareAndShowOverlay) {
  ASSERT_TRUE(Device().Prepare(false));
  ASSERT_TRUE(Device().ShowOverlay());
  // Changing the mode loses the existing surfaces; the size differs too, so the later checks prove
  // they were built anew and not merely restored.
  SetMode(32, 32, 24);
  EXPECT_EQ(set_.overlay->Interface()->IsLost(), DDERR_SURFACELOST);
  EXPECT_FALSE(set_.screenBuffer->Fill(0));
  ASSERT_TRUE(Device().Prepare(true));
  ASSERT_TRUE(Device().ShowOverlay());
  EXPECT_EQ(set_.overlay->Interface()->IsLost(), DD_OK);
  EXPECT_EQ(set_.overlay->Width(), 32);
  EXPECT_EQ(set_.screenBuffer->Height(), 24);
}

TEST_F(DisplayDeviceTest, TheScreenBufferFallsBackToSystemMemory) {
  // Three surfaces of 40 x 30 pixels at 4 bytes take 14400 bytes. That is the whole video memory,
  // so the screen buffer's own 4800 bytes have to go elsewhere.
  const std::uint64_t overlayChain = 3ull * kWidth * kHeight * 4;
  SetProfile([&](auto& profile) { profile.videoMemoryBytes = overlayChain; });
  ASSERT_TRUE(Device().Prepare(false));
  DDSCAPS2 caps{};
  ASSERT_EQ(set_.screenBuffer->Interface()->GetCaps(&caps), DD_OK);
  EXPECT_TRUE(caps.dwCaps & DDSCAPS_SYSTEMMEMORY);
}

TEST_F(DisplayDeviceTest, DestroyingTheDeviceEmptiesTheSet) {
  ASSERT_TRUE(Device().Prepare(false));
  device_.reset();
  EXPECT_EQ(set_.directDraw, nullptr);
  EXPECT_EQ(set_.overlay, nullptr);
  EXPECT_EQ(set_.backBuffer, nullptr);
  EXPECT_EQ(set_.screenBuffer, nullptr);
  EXPECT_EQ(set_.primary, nullptr);
  // Null members alone could hide a leak; zero bytes in use shows that the video memory surfaces
  // were really released.
  EXPECT_EQ(platform::ddraw::VideoMemoryInUse(), 0u);
}

}  // namespace
}  // namespace displaytest
