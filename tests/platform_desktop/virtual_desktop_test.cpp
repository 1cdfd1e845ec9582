// The virtual desktop as a backend: what the window system answers comes from it, and its
// changes reach every subscriber.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "tests/support/runtime_folder_scope.h"

namespace {

using platform::desktop::DisplayMode;
using platform::virtual_desktop::TheVirtualDesktop;

class VirtualDesktopTest : public ::testing::Test {
 protected:
  // The virtual desktop is shared by the whole process, so a mode, colour or work area set by one
  // test would otherwise reach the next.
  void TearDown() override { platform::desktop::ResetDesktopState(); }
};

TEST_F(VirtualDesktopTest, WindowSystemAnswersFromTheBackend) {
  auto desktop = TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  // None of the values is taken from the default screen, which is 1024 wide, so the answers below
  // can only come from this call.
  ASSERT_TRUE(platform::desktop::SetDisplayMode(DisplayMode{800, 600, 16, 75}));
  DEVMODE mode{};
  ASSERT_TRUE(EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmPelsWidth, 800u);
  EXPECT_EQ(mode.dmPelsHeight, 600u);
  EXPECT_EQ(mode.dmBitsPerPel, 16u);
  EXPECT_EQ(mode.dmDisplayFrequency, 75u);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);

  RECT area{};
  // Until a work area is set, it is the whole screen of the current mode.
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.right, 800);
  EXPECT_EQ(area.bottom, 600);
  platform::desktop::SetWorkArea(RECT{0, 0, 800, 570});
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.bottom, 570);

  // Eight bytes hold seven characters and the terminator, so the longer path comes back as
  // "/pictur".
  char wallpaper[8];
  ASSERT_TRUE(SystemParametersInfo(SPI_SETDESKWALLPAPER, 0, const_cast<char*>("/pictures/long.bmp"), 0));
  ASSERT_TRUE(SystemParametersInfo(SPI_GETDESKWALLPAPER, sizeof wallpaper, wallpaper, 0));
  EXPECT_STREQ(wallpaper, "/pictur") << "cut to the buffer, terminated";
}

TEST_F(VirtualDesktopTest, ChangesReachEverySubscriberUntilItUnsubscribes) {
  auto desktop = TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  std::vector<DisplayMode> modes;
  std::vector<COLORREF> colours;
  std::vector<LONG> workAreaBottoms;
  auto mode1 = desktop->OnModeChange([&](const DisplayMode& m) { modes.push_back(m); });
  // Both subscriptions fill the same list, so its length counts calls: two for the 640 mode and
  // one for the 320 mode after the second is reset, three in all.
  auto mode2 = desktop->OnModeChange([&](const DisplayMode& m) { modes.push_back(m); });
  auto colour = desktop->OnColourChange([&](COLORREF c) { colours.push_back(c); });
  auto work = desktop->OnWorkAreaChange([&](const RECT& r) { workAreaBottoms.push_back(r.bottom); });

  platform::desktop::SetDisplayMode(DisplayMode{640, 480, 32, 60});
  int element = COLOR_BACKGROUND;
  COLORREF key = RGB(0, 36, 24);
  SetSysColors(1, &element, &key);
  platform::desktop::SetWorkArea(RECT{0, 30, 640, 480});
  mode2.Reset();
  platform::desktop::SetDisplayMode(DisplayMode{320, 200, 32, 60});

  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].width, 640);
  EXPECT_EQ(modes[2].width, 320);
  EXPECT_EQ(colours, std::vector<COLORREF>{RGB(0, 36, 24)});
  // One entry only: neither of the two mode changes is reported as a change of the work area.
  EXPECT_EQ(workAreaBottoms, std::vector<LONG>{480});
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), RGB(0, 36, 24));

  // Reset tells what changed back: the mode and the colour.
  desktop->Reset();
  EXPECT_EQ(modes.back().width, 1024);
  EXPECT_EQ(colours.back(), RGB(58, 110, 165));
}

TEST_F(VirtualDesktopTest, InjectedInputReachesInputSubscribers) {
  auto desktop = TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  std::vector<platform::desktop::DesktopInput> heard;
  auto input = desktop->OnInput([&](const platform::desktop::DesktopInput& event) { heard.push_back(event); });
  platform::desktop::DesktopInput wheel;
  wheel.kind = platform::desktop::DesktopInput::Kind::Wheel;
  wheel.at = POINT{10, 20};
  // One wheel notch is 120, and a negative value turns towards the user; the sign must survive the
  // way to the subscriber.
  wheel.wheelDelta = -120;
  desktop->InjectInput(wheel);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, platform::desktop::DesktopInput::Kind::Wheel);
  EXPECT_EQ(heard[0].wheelDelta, -120);
  EXPECT_EQ(heard[0].at.y, 20);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so a missing file shows up as a failed
// comparison. Links are followed.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is closed at the end of the statement, so the text is in the file when the
// function returns.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Links planted in the snapshot's folder, under the snapshot's name and the names its writes
// used, are replaced or left alone, never written through.
TEST_F(VirtualDesktopTest, TheSnapshotNeverWritesThroughAPlantedLink) {
  testsupport::RuntimeFolderScope scope("snapshot-links");
  auto desktop = TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  const std::string folder = scope.ProgramFolder();
  fs::create_directory(folder);
  // Sets the mode to 0700 whatever the umask made of the new folder.
  fs::permissions(folder, fs::perms::owner_all);
  const std::string precious = scope.Runtime() + "/precious";
  // All the links below lead to this one file, so a write through any of them would change its
  // text.
  WriteText(precious, "keep me");
  for (const char* name : {"desktop.png", "desktop.png.tmp", ".desktop.png.tmp"}) {
    fs::create_symlink(precious, folder + "/" + name);
  }
  ASSERT_TRUE(desktop->KeepScreenSnapshot());
  EXPECT_EQ(Contents(precious), "keep me");
  // symlink_status does not follow links, so a regular file here means that the planted link
  // itself was replaced. Following it would find the regular file behind the link and prove
  // nothing.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/desktop.png")));
  // A PNG file starts with one byte that is not a letter, followed by the letters "PNG".
  EXPECT_EQ(Contents(folder + "/desktop.png").substr(1, 3), "PNG");
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".desktop.png.tmp", "desktop.png", "desktop.png.tmp"})) << "no temporary file stays";
}

// A runtime folder that is a link or another user's is refused: nothing is written there.
TEST_F(VirtualDesktopTest, TheSnapshotIsRefusedAForeignRuntimeFolder) {
  auto desktop = TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  {
    testsupport::RuntimeFolderScope scope("snapshot-linked-folder");
    // The decoy is an ordinary folder made by the same user, so the link is the only reason to
    // refuse it.
    const std::string decoy = scope.Runtime() + "/decoy";
    fs::create_directory(decoy);
    fs::create_directory_symlink(decoy, scope.ProgramFolder());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(desktop->KeepScreenSnapshot());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("link"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(decoy));
  }
  // For other users the test ends here as passed, with the linked folder already checked.
  if (::geteuid() != 0) return;  // only root can give a folder to another user
  testsupport::RuntimeFolderScope scope("snapshot-foreign-folder");
  fs::create_directory(scope.ProgramFolder());
  // The caller is root at this point, so any owner other than 0 makes the folder another user's.
  ASSERT_EQ(::chown(scope.ProgramFolder().c_str(), 65534, 65534), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(desktop->KeepScreenSnapshot());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("another user"), std::string::npos);
  // Root could write here whatever the owner, so an empty folder shows that the owner was checked
  // and not that a write failed.
  EXPECT_TRUE(fs::is_empty(scope.ProgramFolder()));
}

}  // namespace
