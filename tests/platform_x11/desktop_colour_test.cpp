// The user's desktop colour at start: read from a plain root, kept in the registry, and taken
// from there when the root shows a wallpaper.
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "platform/x11/desktop_colour.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::x11::DesktopColourAtStart;
using platform::x11::ReadKeptDesktopColour;

class DesktopColourTest : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\Colors", 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      RegDeleteValue(key, "Background");
      RegCloseKey(key);
    }
  }
};

TEST_F(DesktopColourTest, APlainRootGivesItsColourAndKeepsIt) {
  if (!ProgramInstalled("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
  ASSERT_EQ(RunOnDisplay(server_->display(), {"xsetroot", "-solid", "#804020"}), 0);
  // A window over the first place looked at does not count.
  const Window window = XCreateSimpleWindow(probe_->display(), probe_->root(), 0, 0, 50, 50, 0, 0, 0xFFFFFF);
  XMapWindow(probe_->display(), window);
  XSync(probe_->display(), False);
  EXPECT_EQ(DesktopColourAtStart(*probe_), RGB(0x80, 0x40, 0x20));
  EXPECT_EQ(ReadKeptDesktopColour(), RGB(0x80, 0x40, 0x20));
}

TEST_F(DesktopColourTest, UnderAWallpaperTheKeptColourServes) {
  SetForeignWallpaper(server_->display(), 0xFF0000);
  EXPECT_EQ(DesktopColourAtStart(*probe_), platform::x11::kFallbackDesktopColour);
  platform::x11::KeepDesktopColour(RGB(1, 2, 3));
  EXPECT_EQ(DesktopColourAtStart(*probe_), RGB(1, 2, 3));
}

}  // namespace
}  // namespace x11_test
