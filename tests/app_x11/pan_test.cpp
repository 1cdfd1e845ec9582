// The pointer at a screen edge over the bare desktop pans a picture larger than the screen.
#include "tests/app_x11/show_on_x11.h"

namespace x11show {
namespace {

// Every pixel of the picture names its column: red and the high bits in blue.
COLORREF ColumnColour(int x, int) { return RGB(x & 0xFF, 0x40, 0x80 | ((x >> 8) << 3)); }
// The picture column a screen pixel shows, -1 when it is not one of the picture's.
int ColumnShown(std::uint32_t pixel) {
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  if (green != 0x40 || (blue & 0x87) != 0x80) return -1;
  return red | (((blue >> 3) & 0x0F) << 8);
}

class PanOnX11 : public ShowOnX11 {};

// The show pans while the user is busy with it: a large picture reached by a wheel notch is
// panned by the pointer at the screen's edges (until the user has been quiet for a while).
TEST_F(PanOnX11, ThePointerAtAnEdgePansAWidePictureTheWheelBrought) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0x00A000);
  const std::string wide = AddPicture("b.bmp", 960, 480, ColumnColour);
  ShowSettings settings;
  settings.fit = 0;  // full size: the wide picture has 320 columns more than the screen
  StartShow(settings);
  MovePointer(320, 240);  // the middle of the screen: no pan from here
  std::string picture = WaitForPictureAtRest(60000);
  ASSERT_FALSE(picture.empty()) << "no picture came to rest";
  if (picture == wide) {
    TurnWheel(5);
    ASSERT_TRUE(WaitUntil([&] { return PictureOnShow() != wide; }, 10000));
    ASSERT_FALSE(WaitForPictureAtRest(60000).empty());
  }

  TurnWheel(5);
  ASSERT_TRUE(WaitUntil([&] { return PictureOnShow() == wide; }, 10000)) << "the wheel did not bring it";
  ASSERT_EQ(WaitForPictureAtRest(60000), wide);
  const int left = ColumnShown(Pixel(0, 240));
  ASSERT_GE(left, 0) << std::hex << Pixel(0, 240);
  ASSERT_LE(left, 320);
  EXPECT_EQ(ColumnShown(Pixel(639, 240)), left + 639) << "the picture is shown at full size";

  // Towards the side with more picture: the pointer at that edge moves the view there.
  const bool towardsRight = left < 160;
  MovePointer(towardsRight ? 639 : 0, 240);
  int now = left;
  EXPECT_TRUE(WaitUntil(
      [&] {
        now = ColumnShown(Pixel(0, 240));
        return towardsRight ? now >= left + 40 : (now >= 0 && now <= left - 40);
      },
      10000))
      << "from column " << left << " to " << now;
  // Back in the middle the view stays where the pan left it.
  MovePointer(320, 240);
  ASSERT_FALSE(WaitForPictureAtRest(60000).empty());
  const int rest = ColumnShown(Pixel(0, 240));
  EXPECT_NE(rest, left);
  EXPECT_EQ(ColumnShown(Pixel(639, 240)), rest + 639);
}

}  // namespace
}  // namespace x11show
