// The show's start on a user's desktop: the main window stays hidden from the first moment,
// so that nothing but the tray icon and the pictures ever appears.
#include "tests/app_x11/show_on_x11.h"

#include <chrono>
#include <thread>

namespace x11show {
namespace {

class StartOnX11 : public ShowOnX11 {};

TEST_F(StartOnX11, NoWindowOfTheShowIsMappedButTheTrayIcon) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  StartTray();
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC04020);
  WatchNewTopLevels();
  ASSERT_FALSE(HasFatalFailure());
  StartShow(ShowSettings{});

  ASSERT_FALSE(WaitForPictureAtRest().empty()) << "the first picture did not come";
  // The icon appears when the start is done and the toolkit runs; the start's last step hides
  // the main window for good a second later: the watch goes on past both.
  ASSERT_TRUE(WaitUntil([&] { return TrayIconShown(); }, 20000)) << "the tray did not show the icon";
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  const std::vector<std::string> mapped = NewTopLevelsMapped();
  EXPECT_TRUE(mapped.empty()) << "mapped on the desktop: " << testing::PrintToString(mapped);
  EXPECT_TRUE(TrayIconShown());
}

}  // namespace
}  // namespace x11show
