// Other wallpaper setters taking the desktop from the show, as users run them, and everything
// of ours leaving the server when the show leaves, whichever way.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/x11/pixmap_holder.h"
#include "platform/x11/x11_desktop.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::x11::X11Desktop;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr std::uint32_t kOurs = 0x00FF00;
constexpr std::uint32_t kTheirs = 0xFF0000;

class WallpaperHandOverTest : public XvfbTest {
 protected:
  // The show's desktop with one frame of ours on the root.
  std::shared_ptr<X11Desktop> ShowOneFrame(std::uint32_t colour = kOurs) {
    auto desktop = X11Desktop::Open(server_->display());
    if (!desktop) return nullptr;
    desktop->Presenter()->Present({RECT{0, 0, kWidth, kHeight}}, Solid(kWidth, kHeight, colour));
    return desktop;
  }
  static bool Foreign(const X11Desktop& desktop) { return !desktop.WallpaperPath().empty(); }
};

// The classic hand-over: the setter ends the client that holds the published pixmap, and its own
// new connection takes the freed client slot, so its first pixmap gets our number again.
TEST_F(WallpaperHandOverTest, ASetterThatGetsOurPixmapNumberIsStillNoticed) {
  auto desktop = ShowOneFrame();
  ASSERT_TRUE(desktop);
  const Pixmap ours = desktop->Root()->PublishedPixmap();
  ASSERT_NE(ours, static_cast<Pixmap>(None));
  XKillClient(probe_->display(), ours);
  XSync(probe_->display(), False);
  Display* setter = XOpenDisplay(server_->display().c_str());
  ASSERT_TRUE(setter);
  const Window root = DefaultRootWindow(setter);
  const auto depth = static_cast<unsigned>(DefaultDepth(setter, DefaultScreen(setter)));
  Pixmap theirs = None;
  std::vector<Pixmap> spare;
  for (int i = 0; i < 8 && theirs != ours; ++i) {
    theirs = XCreatePixmap(setter, root, kWidth, kHeight, depth);
    if (theirs != ours) spare.push_back(theirs);
  }
  if (theirs != ours) {
    XCloseDisplay(setter);
    GTEST_SKIP() << "the server gave the setter other numbers";
  }
  for (Pixmap p : spare) XFreePixmap(setter, p);
  GC gc = XCreateGC(setter, theirs, 0, nullptr);
  XSetForeground(setter, gc, kTheirs);
  XFillRectangle(setter, theirs, gc, 0, 0, kWidth, kHeight);
  XFreeGC(setter, gc);
  const unsigned long value = theirs;
  for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
    XChangeProperty(setter, root, XInternAtom(setter, name, False), XA_PIXMAP, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }
  XSetWindowBackgroundPixmap(setter, root, theirs);
  XClearWindow(setter, root);
  XSetCloseDownMode(setter, RetainPermanent);
  XCloseDisplay(setter);

  EXPECT_TRUE(WaitFor([&] { return Foreign(*desktop); })) << desktop->StatusText();
  // Our next frame does not paint over their wallpaper.
  desktop->Presenter()->Present({RECT{0, 0, kWidth, kHeight}}, Solid(kWidth, kHeight, 0x0000FF));
  EXPECT_EQ(PixelOnScreen(*probe_, 10, 10), kTheirs);
  // Leaving never ends their holder: their pixmap stays.
  desktop->Close();
  EXPECT_EQ(PixmapWidth(*probe_, theirs), static_cast<unsigned>(kWidth));
  EXPECT_EQ(PixelOnScreen(*probe_, 10, 10), kTheirs);
}

// The setters users have, each run as a user runs it, after a frame of ours.
TEST_F(WallpaperHandOverTest, EverySetterUsersHaveIsNoticed) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() /
                                        ("vellora-setter-" + std::to_string(::getpid()) + ".png");
  if (!ProgramInstalled("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  ASSERT_EQ(RunOnDisplay(server_->display(), {"convert", "-size", "64x64", "xc:#FF0000", picture.string()}), 0);
  const std::string home = (std::filesystem::temp_directory_path() / ("vellora-setter-home-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(home);
  struct Setter {
    std::vector<std::string> argv;
  };
  const std::vector<Setter> setters = {
      {{"xwallpaper", "--tile", picture.string()}},
      {{"feh", "--no-fehbg", "--bg-tile", picture.string()}},
      {{"hsetroot", "-tile", picture.string()}},
      {{"nitrogen", "--set-tiled", picture.string()}},
  };
  int tried = 0;
  for (const Setter& setter : setters) {
    if (!ProgramInstalled(setter.argv[0])) continue;
    SCOPED_TRACE(setter.argv[0]);
    ++tried;
    StartServer();
    // Twice, each time over a new pixmap of ours. xwallpaper and nitrogen draw into the pixmap
    // the root names when its size fits (ours then, the same number published again); feh and
    // hsetroot end its holder and publish their own.
    for (int run = 0; run < 2; ++run) {
      auto desktop = ShowOneFrame();
      ASSERT_TRUE(desktop);
      std::vector<std::string> argv{"env", "HOME=" + home};
      argv.insert(argv.end(), setter.argv.begin(), setter.argv.end());
      ASSERT_EQ(RunOnDisplay(server_->display(), argv), 0);
      EXPECT_TRUE(WaitFor([&] { return Foreign(*desktop); })) << "run " << run << "\n" << desktop->StatusText();
      desktop->Presenter()->Present({RECT{0, 0, kWidth, kHeight}}, Solid(kWidth, kHeight, 0x0000FF));
      EXPECT_EQ(PixelOnScreen(*probe_, 10, 10), kTheirs) << "run " << run;
      desktop->SetWallpaperPath("");  // taken back, as the answer No does
      EXPECT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 10, 10) == 0x0000FFu; })) << "run " << run;
    }
  }
  std::filesystem::remove(picture);
  std::filesystem::remove_all(home);
  if (tried == 0) GTEST_SKIP() << "none of xwallpaper, feh, hsetroot, nitrogen is installed";
}

// Yes to the question and then leaving (the menu, a signal): the pixmaps we made go, and no
// property of ours names a pixmap that is gone.
TEST_F(WallpaperHandOverTest, LeavingUnderAnotherWallpaperFreesWhatWeMade) {
  struct Case {
    const char* what;
    bool setterEndsOurHolder;
    bool keepPicture;
  };
  const Case cases[] = {
      {"a setter that leaves our pixmap alone, leaving with the colour", false, false},
      {"a setter that ends our holder, leaving with the colour", true, false},
      {"a setter that leaves our pixmap alone, leaving with the picture", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartServer();
    auto desktop = ShowOneFrame();
    ASSERT_TRUE(desktop);
    const Pixmap ours = desktop->Root()->PublishedPixmap();
    if (c.setterEndsOurHolder) {
      XKillClient(probe_->display(), ours);
      XSync(probe_->display(), False);
    }
    const Pixmap foreign = SetForeignWallpaper(server_->display(), kTheirs);
    ASSERT_TRUE(WaitFor([&] { return Foreign(*desktop); })) << desktop->StatusText();
    if (c.keepPicture) {
      desktop->Root()->LeaveKeepingPicture();
    }
    desktop->Close();
    desktop.reset();
    EXPECT_TRUE(ForeignTileAlive(*probe_, foreign));
    EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), foreign);
    EXPECT_NE(PixmapWidth(*probe_, ours), static_cast<unsigned>(kWidth));
    EXPECT_TRUE(platform::x11::FindHolders(*probe_).empty());
    const Pixmap noted = ReadPixmapProperty(*probe_, "_VELLORA_ROOTPMAP_ID");
    EXPECT_TRUE(noted == None || PixmapAlive(*probe_, noted)) << std::hex << noted;
  }
}

}  // namespace
}  // namespace x11_test
