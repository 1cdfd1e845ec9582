/*
 * Checks how changes to the visible screen are recorded and photographed. Flips of an overlay,
 * writes to its front buffer and writes to the primary each leave a frame with its picture and a
 * sequence number, until a limit is met or recording stops. A snapshot of the screen is also saved
 * and decoded with libpng to compare pixels.
 */
#include <png.h>
#include <unistd.h>

#include <string>

#include "platform/virtual/frame_recording.h"
#include "tests/platform_ddraw/ddraw_fixture.h"

namespace ddtest {
namespace {

namespace vd = platform::virtual_desktop;

class RecordingTest : public DirectDrawFixture {
 protected:
  // The recorder is reached through free functions without a handle, so its state outlives a test.
  // Stopping it here covers a test that ended early at an ASSERT.
  void TearDown() override {
    vd::StopRecording();
    DirectDrawFixture::TearDown();
  }
};

TEST_F(RecordingTest, FlipsAndWritesToTheFrontBufferAreRecordedInOrder) {
  Surface primary = Primary();
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  Surface back = BackBuffer(front.get());
  vd::StartRecording();
  ASSERT_EQ(Fill(back.get(), 0x00FF0000), DD_OK);  // not visible: not recorded
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // RECT leaves out its right and bottom edges: the stripe covers rows 10 and 11, so row 9 must
  // keep the red that the flip brought to the front.
  RECT stripe{0, 10, 40, 12};
  ASSERT_EQ(Fill(front.get(), 0x0000FF00, &stripe), DD_OK);
  RECT dot{1, 1, 2, 2};
  ASSERT_EQ(Fill(primary.get(), 0x000000FF, &dot), DD_OK);

  auto frames = vd::RecordedFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].kind, vd::FrameKind::Flip);
  EXPECT_EQ(frames[0].image.Colour(0, 10), 0x00FF0000u);
  EXPECT_EQ(frames[1].kind, vd::FrameKind::OverlayWrite);
  EXPECT_EQ(frames[1].area.top, 10);
  EXPECT_EQ(frames[1].image.Colour(0, 10), 0x0000FF00u);
  EXPECT_EQ(frames[1].image.Colour(0, 9), 0x00FF0000u);
  EXPECT_EQ(frames[2].kind, vd::FrameKind::PrimaryWrite);
  EXPECT_EQ(frames[2].image.Pixel(1, 1), 0x000000FFu);
  EXPECT_LT(frames[0].sequence, frames[1].sequence);
  EXPECT_LT(frames[1].sequence, frames[2].sequence);
  EXPECT_EQ(vd::RecordedFrames(vd::FrameKind::Flip).size(), 1u);
}

TEST_F(RecordingTest, RecordingStopsAtItsLimitAndWhenSwitchedOff) {
  Surface front = Overlay(SurfaceFormat::Xrgb8888, 1);
  // The limit of 2 is the one met: of three flips, two are kept and one is counted as dropped.
  vd::StartRecording(vd::RecordingLimits{2, std::size_t{1} << 20});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(vd::RecordedFrames().size(), 2u);
  EXPECT_EQ(vd::DroppedFrames(), 1u);
  vd::StopRecording();
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(vd::DroppedFrames(), 1u);
  EXPECT_FALSE(vd::IsRecording());
}

TEST_F(RecordingTest, SnapshotsAreReadablePngFilesOfTheVisibleScreen) {
  Surface primary = Primary();
  RECT corner{0, 0, 4, 3};
  ASSERT_EQ(Fill(primary.get(), 0x00804020, &corner), DD_OK);
  std::string path = std::string(getenv("VELLORA_TEST_HOME") ? getenv("VELLORA_TEST_HOME") : "/tmp") + "/snapshot-" +
                     std::to_string(getpid()) + ".png";
  ASSERT_TRUE(vd::SaveSnapshotPng(path));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // The format must be set between the two libpng calls: the first fills in width and height, and
  // PNG_IMAGE_SIZE needs all three.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kWidth));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kHeight));
  EXPECT_EQ(rgb[0], 0x80);
  EXPECT_EQ(rgb[1], 0x40);
  EXPECT_EQ(rgb[2], 0x20);
  // Byte offset of the last pixel, at three bytes each without row padding; it lies outside the
  // filled 4 x 3 corner.
  std::size_t far = (static_cast<std::size_t>(kHeight - 1) * kWidth + kWidth - 1) * 3;
  EXPECT_EQ(rgb[far], 58);  // the desktop's default colour
  EXPECT_EQ(rgb[far + 2], 165);
  std::remove(path.c_str());
  EXPECT_FALSE(vd::SaveSnapshotPng("/nonexistent-folder/snapshot.png"));
}

}  // namespace
}  // namespace ddtest
