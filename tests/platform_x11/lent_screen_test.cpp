// Screen memory the root presenter lends to an overlay: the root shows it through a pixmap in
// that memory, with nothing composed; what is published stays valid while surfaces come and
// go, when the desktop is left, and when another program takes the desktop for a while.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/root_presenter.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::desktop::LentScreen;
using platform::x11::RootPresenter;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
const std::vector<RECT> kWhole{RECT{0, 0, kWidth, kHeight}};

void Paint(LentScreen& screen, std::uint32_t xrgb, RECT area = RECT{0, 0, kWidth, kHeight}) {
  for (int y = area.top; y < area.bottom; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(screen.bits() + static_cast<long>(y) * screen.pitch());
    std::fill(row + area.left, row + area.right, xrgb);
  }
}

// A pixel of a pixmap, as a compositing manager painting the root from it would read it.
std::uint32_t PixelOfPixmap(platform::x11::XConnection& connection, Pixmap pixmap, int x, int y) {
  XImage* image = XGetImage(connection.display(), pixmap, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0xDEADBEEF;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
  XDestroyImage(image);
  return pixel;
}

class LentScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = XvfbServer::Start("320x240x24");
    if (!server_) GTEST_SKIP() << "Xvfb is not available";
    probe_ = platform::x11::XConnection::Open(server_->display());
    ASSERT_TRUE(probe_);
    presenter_ = RootPresenter::Open(server_->display());
    ASSERT_TRUE(presenter_);
  }
  Pixmap Published() { return ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"); }

  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<platform::x11::XConnection> probe_;
  std::shared_ptr<RootPresenter> presenter_;
};

// A flip chain: each buffer shown in turn from its own memory; only the changed rectangle is
// repainted; a buffer let go while not shown is freed at once, the shown one only when the root
// shows something else.
TEST_F(LentScreenTest, BuffersAreShownFromTheirOwnMemoryAndFreedWhenLetGo) {
  std::shared_ptr<LentScreen> front = presenter_->LendScreen(kWidth, kHeight);
  std::shared_ptr<LentScreen> back = presenter_->LendScreen(kWidth, kHeight);
  ASSERT_TRUE(front && back) << "a 24-bit Xvfb offers pixmaps in shared memory";
  EXPECT_EQ(front->pitch(), kWidth * 4);
  EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(front->bits())[kWidth * kHeight - 1], 0u) << "lent zeroed";
  ASSERT_TRUE(presenter_->CanShowLent(*front));

  Paint(*front, 0xFF0000);
  presenter_->ShowLent(front, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe_, 10, 10), 0xFF0000u);
  const Pixmap frontPixmap = Published();
  EXPECT_TRUE(presenter_->IsOurs(frontPixmap));
  EXPECT_EQ(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID"), frontPixmap);
  EXPECT_EQ(PixelOfPixmap(*probe_, frontPixmap, 300, 200), 0xFF0000u);

  Paint(*back, 0x00FF00);
  presenter_->ShowLent(back, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe_, 300, 200), 0x00FF00u);
  const Pixmap backPixmap = Published();
  EXPECT_NE(backPixmap, frontPixmap);
  EXPECT_TRUE(presenter_->IsOurs(backPixmap));
  EXPECT_TRUE(PixmapAlive(*probe_, frontPixmap)) << "still lent";

  // A change of one rectangle of the shown buffer: only it is repainted.
  Paint(*back, 0x0000FF, RECT{0, 0, 160, 240});
  presenter_->ShowLent(back, {RECT{0, 0, 100, 240}});
  EXPECT_EQ(PixelOnScreen(*probe_, 99, 5), 0x0000FFu);
  EXPECT_EQ(PixelOnScreen(*probe_, 120, 5), 0x00FF00u) << "outside the rectangle, the screen was not repainted";
  EXPECT_EQ(presenter_->Stats().lentFrames, 3u);
  EXPECT_EQ(presenter_->Stats().pixels, 2u * kWidth * kHeight + 100u * kHeight);

  front.reset();  // not shown: freed at once
  EXPECT_FALSE(PixmapAlive(*probe_, frontPixmap));
  back.reset();  // shown: the root keeps it until it shows another picture
  EXPECT_TRUE(PixmapAlive(*probe_, backPixmap));
  EXPECT_EQ(Published(), backPixmap);

  // A composed frame: the presenter's own pixmap again, composed whole, and the buffer freed.
  bool fresh = false;
  ASSERT_TRUE(presenter_->ComposeInto(kWidth, kHeight, [&](const platform::ddraw::FrameTarget& target) {
    fresh = target.fresh;
    for (int y = 0; y < kHeight; ++y) std::fill_n(target.pixels + y * target.stride, kWidth, 0x336699u);
  }));
  EXPECT_TRUE(fresh) << "after lent frames the image no longer holds the screen";
  presenter_->ShowComposed(kWhole);
  EXPECT_EQ(PixelOnScreen(*probe_, 160, 120), 0x336699u);
  EXPECT_NE(Published(), backPixmap);
  EXPECT_TRUE(presenter_->IsOurs(Published()));
  EXPECT_FALSE(PixmapAlive(*probe_, backPixmap));
}

// Leaving with the picture: the surface's memory changes or goes with the program, so the
// picture stays in a pixmap of its own; leaving with the colour frees every lent pixmap.
TEST_F(LentScreenTest, LeavingNeverLeavesTheDesktopOnASurfacesMemory) {
  std::shared_ptr<LentScreen> shown = presenter_->LendScreen(kWidth, kHeight);
  std::shared_ptr<LentScreen> other = presenter_->LendScreen(kWidth, kHeight);
  ASSERT_TRUE(shown && other);
  Paint(*other, 0x112233);
  presenter_->ShowLent(other, kWhole);
  const Pixmap otherPixmap = Published();
  Paint(*shown, 0xABCDEF);
  presenter_->ShowLent(shown, kWhole);
  const Pixmap lentPixmap = Published();

  presenter_->LeaveKeepingPicture();
  const Pixmap kept = Published();
  EXPECT_NE(kept, lentPixmap);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID"), kept);
  EXPECT_FALSE(PixmapAlive(*probe_, lentPixmap));
  EXPECT_FALSE(PixmapAlive(*probe_, otherPixmap));
  Paint(*shown, 0x000000);  // the engine goes on writing, or lets go
  shown.reset();
  other.reset();
  presenter_.reset();
  EXPECT_EQ(PixelOfPixmap(*probe_, kept, 5, 5), 0xABCDEFu);
  EXPECT_EQ(PixelOnScreen(*probe_, 5, 5), 0xABCDEFu);
}

TEST_F(LentScreenTest, LeavingWithTheColourFreesTheLentPixmaps) {
  std::shared_ptr<LentScreen> shown = presenter_->LendScreen(kWidth, kHeight);
  ASSERT_TRUE(shown);
  Paint(*shown, 0xABCDEF);
  presenter_->ShowLent(shown, kWhole);
  const Pixmap lentPixmap = Published();
  presenter_->LeaveWithColour(0x3A6EA5);
  EXPECT_EQ(Published(), static_cast<Pixmap>(None));
  EXPECT_EQ(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID"), static_cast<Pixmap>(None));
  EXPECT_FALSE(PixmapAlive(*probe_, lentPixmap));
  EXPECT_EQ(PixelOnScreen(*probe_, 100, 100), 0x3A6EA5u);
  EXPECT_FALSE(presenter_->CanShowLent(*shown)) << "nothing is shown after leaving";
}

// Another setter takes the desktop the classic way, freeing our published pixmap; frames go on
// into the lent memory unseen, and taking the desktop back shows the latest one.
TEST_F(LentScreenTest, AnotherSetterMayFreeTheShownPixmapAndTheLatestFrameComesBack) {
  std::shared_ptr<LentScreen> front = presenter_->LendScreen(kWidth, kHeight);
  ASSERT_TRUE(front);
  Paint(*front, 0x00FF00);
  presenter_->ShowLent(front, kWhole);
  const Pixmap lentPixmap = Published();

  // The setter frees the pixmap both properties name, then publishes its own.
  XKillClient(probe_->display(), lentPixmap);
  probe_->SyncWithoutErrors();
  const Pixmap foreign = SetForeignWallpaper(server_->display(), 0x808080, true);
  presenter_->Yield();
  Paint(*front, 0xFF00FF);
  presenter_->ShowLent(front, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe_, 50, 50), 0x808080u);
  EXPECT_EQ(Published(), foreign);
  EXPECT_FALSE(presenter_->IsOurs(foreign));

  presenter_->TakeBack();
  EXPECT_FALSE(ForeignTileAlive(*probe_, foreign));
  EXPECT_EQ(PixelOnScreen(*probe_, 50, 50), 0xFF00FFu);
  EXPECT_EQ(PixelOfPixmap(*probe_, Published(), 300, 200), 0xFF00FFu);
  EXPECT_TRUE(presenter_->IsOurs(Published()));
  // Lent frames go on from a new pixmap of the same memory.
  Paint(*front, 0x0000FF);
  presenter_->ShowLent(front, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe_, 50, 50), 0x0000FFu);
  EXPECT_TRUE(presenter_->IsOurs(Published()));
  EXPECT_TRUE(PixmapAlive(*probe_, Published())) << "a new pixmap (the server may give it the freed one's number)";
}

// A server that makes no pixmaps in shared memory (as servers with GPU acceleration): the lent
// segment is put straight into our own pixmap, so a frame still needs no composing. The
// pixmap stays ours and holds each frame.
TEST(LentScreenByPuts, FramesArePutFromTheSurfacesMemoryIntoOurPixmap) {
  auto server = XvfbServer::Start("320x240x24");
  if (!server) GTEST_SKIP() << "Xvfb is not available";
  auto probe = platform::x11::XConnection::Open(server->display());
  ASSERT_TRUE(probe);
  auto presenter = RootPresenter::Open(server->display(), RootPresenter::Options{true, false});
  ASSERT_TRUE(presenter);
  std::shared_ptr<LentScreen> front = presenter->LendScreen(kWidth, kHeight);
  std::shared_ptr<LentScreen> back = presenter->LendScreen(kWidth, kHeight);
  ASSERT_TRUE(front && back);
  Paint(*front, 0xFF0000);
  presenter->ShowLent(front, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe, 10, 10), 0xFF0000u);
  const Pixmap ours = ReadPixmapProperty(*probe, "_XROOTPMAP_ID");
  EXPECT_TRUE(presenter->IsOurs(ours));
  Paint(*back, 0x00FF00);
  Paint(*back, 0x0000FF, RECT{0, 0, 100, 240});
  presenter->ShowLent(back, kWhole);
  EXPECT_EQ(PixelOnScreen(*probe, 50, 5), 0x0000FFu);
  EXPECT_EQ(PixelOnScreen(*probe, 300, 200), 0x00FF00u);
  EXPECT_EQ(ReadPixmapProperty(*probe, "_XROOTPMAP_ID"), ours) << "one pixmap of ours, frames put into it";
  EXPECT_EQ(PixelOfPixmap(*probe, ours, 300, 200), 0x00FF00u);
  EXPECT_EQ(presenter->Stats().lentFrames, 2u);

  // A composed frame after lent ones is composed whole into the image and put.
  bool fresh = false;
  ASSERT_TRUE(presenter->ComposeInto(kWidth, kHeight, [&](const platform::ddraw::FrameTarget& target) {
    fresh = target.fresh;
    for (int y = 0; y < kHeight; ++y) std::fill_n(target.pixels + y * target.stride, kWidth, 0x336699u);
  }));
  EXPECT_TRUE(fresh);
  presenter->ShowComposed(kWhole);  // as the composer shows a fresh target
  EXPECT_EQ(PixelOnScreen(*probe, 300, 200), 0x336699u);

  // Leaving keeps the latest picture in our pixmap, whatever the surfaces do next.
  Paint(*front, 0xFF00FF);
  presenter->ShowLent(front, kWhole);
  presenter->LeaveKeepingPicture();
  front.reset();
  back.reset();
  presenter.reset();
  const Pixmap kept = ReadPixmapProperty(*probe, "_XROOTPMAP_ID");
  EXPECT_EQ(PixelOfPixmap(*probe, kept, 5, 5), 0xFF00FFu);
  EXPECT_EQ(PixelOnScreen(*probe, 5, 5), 0xFF00FFu);
}

// Where nothing is lent: a 16-bit screen (frames are packed), and presenters told not to use
// shared memory.
TEST(LentScreenWhereNotOffered, SixteenBitScreensAndPlainPutsLendNothing) {
  struct Case {
    const char* screen;
    RootPresenter::Options options;
  };
  for (const Case& c : {Case{"320x240x16", RootPresenter::Options{true, true}},
                        Case{"320x240x16", RootPresenter::Options{true, false}},
                        Case{"320x240x24", RootPresenter::Options{false, false}}}) {
    auto server = XvfbServer::Start(c.screen);
    if (!server) GTEST_SKIP() << "Xvfb is not available";
    auto presenter = RootPresenter::Open(server->display(), c.options);
    ASSERT_TRUE(presenter);
    EXPECT_EQ(presenter->LendScreen(kWidth, kHeight), nullptr) << c.screen;
  }
}

}  // namespace
}  // namespace x11_test
