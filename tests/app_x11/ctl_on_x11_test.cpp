// vellora-ctl against the show on an X display: its status tells what the X11 desktop knows,
// and a command reaches the show by the display's ClientMessages where the session's socket
// does not lead to it.
#include "tests/app_x11/show_on_x11.h"

#include <filesystem>

namespace x11show {
namespace {

class CtlOnX11 : public ShowOnX11 {};

TEST_F(CtlOnX11, StatusTellsTheDesktopAndCommandsArriveByClientMessage) {
  StartServer("320x240x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 320, 240, 0xC00000);
  AddSolidPicture("b.bmp", 320, 240, 0x00A000);
  AddSolidPicture("c.bmp", 320, 240, 0x0000C0);
  StartShow(ShowSettings{});
  const std::string first = WaitForPictureAtRest();
  ASSERT_FALSE(first.empty());

  const CtlOutcome status = Ctl({"status"});
  ASSERT_EQ(status.status, 0) << status.out;
  EXPECT_EQ(Field(status.out, "desktop"), "x11");
  EXPECT_EQ(Field(status.out, "display").rfind("x11 on " + server_->display() + ", 320x240,", 0), 0u) << status.out;
  EXPECT_EQ(Field(status.out, "compositing manager"), "none") << status.out;
  EXPECT_EQ(Field(status.out, "another program's wallpaper"), "no") << status.out;
  EXPECT_EQ(Field(status.out, "another program's desktop window covers the root"), "no") << status.out;

  // Another session on the same display (no runtime folder of this one): the command goes to
  // the show's window on the display.
  const std::filesystem::path elsewhere = folder_.string() + "-other-session";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
  const CtlOutcome next = Ctl({"next"}, {"XDG_RUNTIME_DIR=" + elsewhere.string()});
  EXPECT_EQ(next.status, 0) << next.out;
  EXPECT_TRUE(WaitUntil([&] { return PictureOnShow() != first; }, 10000)) << "the show did not step";
  const std::string second = WaitForPictureAtRest();
  EXPECT_NE(second, first);

  // Without the display nothing leads to the show: said, and nothing changes.
  const CtlOutcome lost = Ctl({"next"}, {"XDG_RUNTIME_DIR=" + elsewhere.string(), "DISPLAY="});
  EXPECT_EQ(lost.status, 2) << lost.out;
  EXPECT_FALSE(lost.out.empty());
  EXPECT_EQ(PictureOnShow(), second);
  std::error_code ignored;
  std::filesystem::remove_all(elsewhere, ignored);
}

}  // namespace
}  // namespace x11show
