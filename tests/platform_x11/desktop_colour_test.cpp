// The user's desktop colour at start: read from a plain root, kept in the registry, and taken
// from there whenever the screen does not show the root's own plain background.
#include <gtest/gtest.h>

#include <X11/Xatom.h>

#include "platform/registry/registry.h"
#include "platform/x11/desktop_colour.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::x11::DesktopColourAtStart;
using platform::x11::KeepDesktopColour;
using platform::x11::ReadKeptDesktopColour;

constexpr COLORREF kKept = RGB(1, 2, 3);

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
  // The root's background: a pixmap of vertical bands, set without publishing it.
  void UnpublishedPicture(const std::vector<std::uint32_t>& bands) {
    Display* display = probe_->display();
    XWindowAttributes root;
    XGetWindowAttributes(display, probe_->root(), &root);
    const Pixmap pixmap = XCreatePixmap(display, probe_->root(), static_cast<unsigned>(root.width),
                                        static_cast<unsigned>(root.height), static_cast<unsigned>(root.depth));
    GC gc = XCreateGC(display, pixmap, 0, nullptr);
    const int count = static_cast<int>(bands.size());
    for (int i = 0; i < count; ++i) {
      XSetForeground(display, gc, bands[static_cast<std::size_t>(i)]);
      XFillRectangle(display, pixmap, gc, i * root.width / count, 0, static_cast<unsigned>(root.width / count + 1),
                     static_cast<unsigned>(root.height));
    }
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, probe_->root(), pixmap);
    XClearWindow(display, probe_->root());
    XFreePixmap(display, pixmap);
    XSync(display, False);
  }
};

TEST_F(DesktopColourTest, APlainRootGivesItsColourAndKeepsIt) {
  if (!ProgramInstalled("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
  KeepDesktopColour(kKept);
  ASSERT_EQ(RunOnDisplay(server_->display(), {"xsetroot", "-solid", "#804020"}), 0);
  // A window over the first place looked at does not count.
  const Window window = XCreateSimpleWindow(probe_->display(), probe_->root(), 0, 0, 50, 50, 0, 0, 0xFFFFFF);
  XMapWindow(probe_->display(), window);
  XSync(probe_->display(), False);
  EXPECT_EQ(DesktopColourAtStart(*probe_), RGB(0x80, 0x40, 0x20));
  EXPECT_EQ(ReadKeptDesktopColour(), RGB(0x80, 0x40, 0x20));
}

// Whatever the screen shows that is not the root's own plain background: the kept colour
// serves and stays kept.
TEST_F(DesktopColourTest, NoPictureOnTheScreenBecomesTheDesktopColour) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const std::vector<Case> cases = {
      {"a published wallpaper", [&] { SetForeignWallpaper(server_->display(), 0xFF0000); }},
      // The first places looked at are one colour: only the whole screen tells a picture.
      {"a picture set without being published", [&] { UnpublishedPicture({0x102030, 0x102030, 0x102030, 0x00FF00}); }},
      {"the note of a picture an earlier run left",
       [&] {
         ASSERT_EQ(RunOnDisplay(server_->display(), {"xsetroot", "-solid", "#002418"}), 0);
         const unsigned long gone = 0x1200001;
         XChangeProperty(probe_->display(), probe_->root(), probe_->Intern("_VELLORA_ROOTPMAP_ID"), XA_PIXMAP, 32,
                         PropModeReplace, reinterpret_cast<const unsigned char*>(&gone), 1);
         XSync(probe_->display(), False);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartServer();
    KeepDesktopColour(kKept);
    c.arrange();
    EXPECT_EQ(DesktopColourAtStart(*probe_), kKept);
    EXPECT_EQ(ReadKeptDesktopColour(), kKept);
  }
}

TEST_F(DesktopColourTest, UnderACompositingManagerTheKeptColourServes) {
  if (!ProgramInstalled("picom") || !ProgramInstalled("xsetroot")) GTEST_SKIP() << "picom or xsetroot is missing";
  ASSERT_EQ(RunOnDisplay(server_->display(), {"xsetroot", "-solid", "#804020"}), 0);
  auto picom = BackgroundProgram::Start(server_->display(),
                                        {"picom", "--config", "/dev/null", "--backend", "xrender", "--no-vsync"});
  ASSERT_TRUE(picom);
  ASSERT_TRUE(WaitFor([&] {
    return XGetSelectionOwner(probe_->display(), probe_->Intern("_NET_WM_CM_S0")) != None &&
           PixelOnScreen(*probe_, 100, 100) != 0x804020u;
  }, 5000)) << "picom did not take the screen";
  KeepDesktopColour(kKept);
  EXPECT_EQ(DesktopColourAtStart(*probe_), kKept);
  EXPECT_EQ(ReadKeptDesktopColour(), kKept);
}

TEST_F(DesktopColourTest, WithNothingKeptTheFallbackServes) {
  SetForeignWallpaper(server_->display(), 0xFF0000);
  EXPECT_EQ(DesktopColourAtStart(*probe_), platform::x11::kFallbackDesktopColour);
  EXPECT_FALSE(ReadKeptDesktopColour());
}

}  // namespace
}  // namespace x11_test
