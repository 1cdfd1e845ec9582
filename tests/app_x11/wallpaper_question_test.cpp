// Another program sets a wallpaper the classic way (_XROOTPMAP_ID, as setters do) while the
// show runs: the show yields the desktop at once and asks whether to stop; with No remembered
// it removes the other wallpaper and takes the desktop back.
#include "tests/app_x11/show_on_x11.h"

#include <X11/Xutil.h>

#include <cstring>

#include "tests/platform_x11/x11_fixture.h"

namespace x11show {
namespace {

class WallpaperQuestionOnX11 : public ShowOnX11 {
 protected:
  // The topmost mapped top-level window titled "Vellora": the question (the toolkit may map the
  // hidden main window, which has the same title, as the question's parent beneath it).
  Window ShownQuestion() {
    Display* display = probe_->display();
    Window root = None, parent = None, found = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, probe_->root(), &root, &parent, &children, &count)) return None;
    for (unsigned i = 0; i < count; ++i) {  // bottom to top
      XWindowAttributes attributes{};
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name && std::strcmp(name, "Vellora") == 0) found = children[i];
      if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
  }
};

TEST_F(WallpaperQuestionOnX11, AForeignWallpaperBringsTheQuestionAndTheShowYields) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC00000);
  AddSolidPicture("b.bmp", 640, 480, 0x00A000);
  StartShow(ShowSettings{});
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  ASSERT_EQ(ShownQuestion(), static_cast<Window>(None)) << "a question before any wallpaper";

  const Pixmap foreign = x11_test::SetForeignWallpaper(server_->display(), 0x808080);
  // The show yields at once; its wallpaper watcher asks within a few seconds.
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == 0x808080u; }, 5000)) << std::hex << Pixel(620, 460);
  Window question = None;
  ASSERT_TRUE(WaitUntil([&] { return (question = ShownQuestion()) != None; }, 15000)) << "no question came";
  const CtlOutcome status = Ctl({"status"});
  EXPECT_EQ(Field(status.out, "another program's wallpaper").rfind("yes", 0), 0u) << status.out;

  // Ended while it asks, the show leaves the other program's wallpaper as it is.
  EXPECT_EQ(EndShow(), 0);
  EXPECT_EQ(x11_test::ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), foreign);
  EXPECT_TRUE(x11_test::ForeignTileAlive(*probe_, foreign));
  EXPECT_EQ(Pixel(620, 460), 0x808080u);
}

TEST_F(WallpaperQuestionOnX11, ARememberedNoTakesTheDesktopBackWithoutAsking) {
  StartServer("640x480x24");
  if (IsSkipped() || HasFatalFailure()) return;
  AddSolidPicture("a.bmp", 640, 480, 0xC00000);
  AddSolidPicture("b.bmp", 640, 480, 0x00A000);
  ShowSettings settings;
  settings.rememberedAnswer = 0;
  StartShow(settings);
  ASSERT_FALSE(WaitForPictureAtRest().empty());
  const std::uint32_t picture = Pixel(620, 460);

  const Pixmap foreign = x11_test::SetForeignWallpaper(server_->display(), 0x808080);
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == 0x808080u; }, 5000)) << std::hex << Pixel(620, 460);
  // The watcher's next look removes it (the other setter's pixmap freed) and the show is back.
  EXPECT_TRUE(WaitUntil([&] { return Pixel(620, 460) == picture; }, 15000)) << std::hex << Pixel(620, 460);
  EXPECT_TRUE(WaitUntil([&] { return !x11_test::ForeignTileAlive(*probe_, foreign); }, 5000));
  EXPECT_NE(x11_test::ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), static_cast<Pixmap>(None));
  EXPECT_EQ(ShownQuestion(), static_cast<Window>(None));
  EXPECT_EQ(Field(Ctl({"status"}).out, "another program's wallpaper"), "no");
}

}  // namespace
}  // namespace x11show
