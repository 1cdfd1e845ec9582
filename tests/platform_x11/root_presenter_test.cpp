// Frames on the root window of a private Xvfb: what the screen shows, what is sent, and the
// hand-over of the published wallpaper pixmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/x11/pixmap_holder.h"
#include "platform/x11/root_presenter.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::ddraw::XrgbImage;
using platform::x11::FrameImage;
using platform::x11::RootPresenter;

std::vector<RECT> Whole(const XrgbImage& frame) { return {RECT{0, 0, frame.width, frame.height}}; }

struct ScreenCase {
  const char* screen;
  RootPresenter::Options options;
  FrameImage::Transport transport;
  bool pixmapInSharedMemory;
  // Band colours sent, and what the screen shows of them (worked out by hand: a 16-bit screen
  // keeps 5, 6 and 5 bits, shown again with their top bits repeated).
  std::vector<std::uint32_t> sent;
  std::vector<std::uint32_t> shown;
};

class ScreenDepths : public ::testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override {
    server_ = XvfbServer::Start(GetParam().screen);
    if (!server_) GTEST_SKIP() << "Xvfb is not available";
    probe_ = platform::x11::XConnection::Open(server_->display());
    ASSERT_TRUE(probe_);
  }
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<platform::x11::XConnection> probe_;
};

TEST_P(ScreenDepths, ScreenShowsTheFrameInItsColours) {
  const ScreenCase& c = GetParam();
  auto presenter = RootPresenter::Open(server_->display(), c.options);
  ASSERT_TRUE(presenter);
  // A first frame, then the banded one as a change of the whole screen.
  presenter->Present(Whole(Solid(320, 240, 0x777777)), Solid(320, 240, 0x777777));
  const XrgbImage frame = Bands(320, 240, c.sent);
  presenter->Present(Whole(frame), frame);
  EXPECT_EQ(presenter->Transport(), c.transport);
  EXPECT_EQ(presenter->PixmapInSharedMemory(), c.pixmapInSharedMemory);

  const XrgbImage shot = CaptureRoot(*probe_);
  ASSERT_EQ(shot.width, 320);
  const int bandWidth = 320 / static_cast<int>(c.sent.size());
  for (std::size_t band = 0; band < c.sent.size(); ++band) {
    const int left = static_cast<int>(band) * bandWidth;
    for (int x : {left, left + bandWidth / 2, left + bandWidth - 1}) {
      for (int y : {0, 120, 239}) {
        EXPECT_EQ(shot.At(x, y), c.shown[band]) << "band " << band << " at " << x << "," << y;
      }
    }
  }
  // Published the way wallpaper setters do, and the root's background is that pixmap.
  const Pixmap ours = presenter->PublishedPixmap();
  EXPECT_NE(ours, None);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), ours);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID"), ours);
}

// Where the screen stores 0x00RRGGBB in 32 bits (24-bit depth), the presenter composes straight
// into the image (the root's pixmap itself when it is in shared memory); elsewhere the image
// is not lent and frames come by Present.
TEST_P(ScreenDepths, FramesAreComposedStraightIntoTheImageWhereItStoresTheirPixels) {
  const ScreenCase& c = GetParam();
  const bool lends = std::string(c.screen).ends_with("x24");
  auto presenter = RootPresenter::Open(server_->display(), c.options);
  ASSERT_TRUE(presenter);
  const XrgbImage frame = Bands(320, 240, c.sent);
  bool composed = false, fresh = false;
  const bool lent = presenter->ComposeInto(320, 240, [&](const platform::ddraw::FrameTarget& target) {
    composed = true;
    fresh = target.fresh;
    ASSERT_EQ(target.width, 320);
    ASSERT_GE(target.stride, 320u);
    for (int y = 0; y < 240; ++y) {
      std::copy_n(frame.pixels.begin() + y * 320, 320, target.pixels + static_cast<std::size_t>(y) * target.stride);
    }
  });
  ASSERT_EQ(lent, lends);
  EXPECT_EQ(composed, lends);
  if (!lends) return;
  EXPECT_TRUE(fresh) << "a new image holds no frame yet";
  presenter->ShowComposed(Whole(frame));
  EXPECT_EQ(presenter->Stats().pixels, 320u * 240u);

  // A change of one rectangle: only it is written and shown.
  ASSERT_TRUE(presenter->ComposeInto(320, 240, [&](const platform::ddraw::FrameTarget& target) {
    EXPECT_FALSE(target.fresh);
    for (int y = 100; y < 110; ++y) std::fill_n(target.pixels + y * target.stride + 5, 20, 0x00C0FFEEu);
  }));
  presenter->ShowComposed({RECT{5, 100, 25, 110}});
  const XrgbImage shot = CaptureRoot(*probe_);
  ASSERT_EQ(shot.width, 320);
  EXPECT_EQ(shot.At(5, 100), 0xC0FFEEu);
  EXPECT_EQ(shot.At(24, 109), 0xC0FFEEu);
  EXPECT_EQ(shot.At(25, 109), c.shown[0]);
  EXPECT_EQ(shot.At(5, 110), c.shown[0]);
  const int bandWidth = 320 / static_cast<int>(c.sent.size());
  for (std::size_t band = 0; band < c.sent.size(); ++band) {
    EXPECT_EQ(shot.At(static_cast<int>(band) * bandWidth + bandWidth / 2, 200), c.shown[band]) << "band " << band;
  }
  EXPECT_EQ(presenter->Stats().pixels, 320u * 240u + 20u * 10u);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), presenter->PublishedPixmap());
}

const std::vector<std::uint32_t> kColours{0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0xFFFFFF, 0x000000, 0x00FF7F};

const std::vector<std::uint32_t> kShownOn16Bits{0xFF0000, 0x00FF00, 0x0000FF, 0x848284,
                                                0x103452, 0xFFFFFF, 0x000000, 0x00FF7B};
constexpr RootPresenter::Options kSharedPixmap{true, true};
constexpr RootPresenter::Options kSharedImage{true, false};
constexpr RootPresenter::Options kPlain{false, false};
constexpr auto kShm = FrameImage::Transport::SharedMemory;
constexpr auto kPut = FrameImage::Transport::Plain;

INSTANTIATE_TEST_SUITE_P(X11, ScreenDepths,
                         ::testing::Values(ScreenCase{"320x240x24", kSharedPixmap, kShm, true, kColours, kColours},
                                           ScreenCase{"320x240x24", kSharedImage, kShm, false, kColours, kColours},
                                           ScreenCase{"320x240x24", kPlain, kPut, false, kColours, kColours},
                                           ScreenCase{"320x240x16", kSharedPixmap, kShm, true, kColours, kShownOn16Bits},
                                           ScreenCase{"320x240x16", kSharedImage, kShm, false, kColours, kShownOn16Bits},
                                           ScreenCase{"320x240x16", kPlain, kPut, false, kColours, kShownOn16Bits}));

class RootPresenterTest : public XvfbTest {};

TEST_F(RootPresenterTest, OnlyTheChangedRectanglesReachTheScreen) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0x0000FF)), Solid(320, 240, 0x0000FF));
  const auto afterFirst = presenter->Stats();
  EXPECT_EQ(afterFirst.pixels, 320u * 240u);

  // The whole frame differs, but only two rectangles are said to have changed: only they show.
  const XrgbImage next = Solid(320, 240, 0xFF0000);
  presenter->Present({RECT{10, 20, 30, 25}, RECT{300, 230, 320, 240}}, next);
  const XrgbImage shot = CaptureRoot(*probe_);
  EXPECT_EQ(shot.At(10, 20), 0xFF0000u);
  EXPECT_EQ(shot.At(29, 24), 0xFF0000u);
  EXPECT_EQ(shot.At(319, 239), 0xFF0000u);
  EXPECT_EQ(shot.At(30, 24), 0x0000FFu);
  EXPECT_EQ(shot.At(10, 25), 0x0000FFu);
  EXPECT_EQ(shot.At(160, 120), 0x0000FFu);
  EXPECT_EQ(presenter->Stats().pixels - afterFirst.pixels, 20u * 5u + 20u * 10u);

  // Nothing changed: nothing is sent.
  presenter->Present({}, next);
  EXPECT_EQ(presenter->Stats().presentations, afterFirst.presentations + 1);
}

TEST_F(RootPresenterTest, ANewScreenSizeGetsANewPixmapAndTheOldOneIsFreed) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0x00FF00)), Solid(320, 240, 0x00FF00));
  const Pixmap first = presenter->PublishedPixmap();
  // A smaller frame (the mode changed), announced with a small region: sent whole all the same.
  const XrgbImage smaller = Solid(200, 100, 0xFF00FF);
  presenter->Present({RECT{0, 0, 1, 1}}, smaller);
  const Pixmap second = presenter->PublishedPixmap();
  EXPECT_NE(second, first);
  EXPECT_FALSE(PixmapAlive(*probe_, first));
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), second);
  EXPECT_EQ(PixelOnScreen(*probe_, 199, 99), 0xFF00FFu);
}

// Our holders come and go: a new one takes the client slot, and so the numbers, of one we ended
// just before, and the notice of the old witness's end then names a witness that stands again.
// That is no loss: the presenter keeps showing its frames.
TEST_F(RootPresenterTest, TheEndOfAnEarlierHolderIsNotTakenForTheLossOfTheNewOne) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  auto witnessOf = [&](Pixmap pixmap) {
    for (const platform::x11::HeldPixmap& held : platform::x11::FindHolders(*probe_)) {
      if (held.pixmap == pixmap) return held.witness;
    }
    return static_cast<Window>(None);
  };
  presenter->Present(Whole(Solid(320, 240, 0x00FF00)), Solid(320, 240, 0x00FF00));
  const Window first = witnessOf(presenter->PublishedPixmap());
  // Each size gets a new pixmap on a new holder; the one before goes once the new one stands.
  presenter->Present(Whole(Solid(200, 100, 0xFF00FF)), Solid(200, 100, 0xFF00FF));
  presenter->Present(Whole(Solid(320, 240, 0x0000FF)), Solid(320, 240, 0x0000FF));
  const Window third = witnessOf(presenter->PublishedPixmap());
  ASSERT_NE(first, static_cast<Window>(None));
  if (third != first) GTEST_SKIP() << "this server gave the new holder other numbers";

  EXPECT_FALSE(presenter->HolderGone(first));
  EXPECT_FALSE(presenter->Yielded());
  const XrgbImage next = Solid(320, 240, 0xFFFF00);
  presenter->Present(Whole(next), next);
  EXPECT_EQ(PixelOnScreen(*probe_, 300, 200), 0xFFFF00u);
}

TEST_F(RootPresenterTest, APreviousSettersPixmapIsFreedOnlyWhenBothPropertiesAgree) {
  const Pixmap classic = SetForeignWallpaper(server_->display(), 0x123456, true);
  ASSERT_TRUE(ForeignTileAlive(*probe_, classic));
  {
    auto presenter = RootPresenter::Open(server_->display());
    ASSERT_TRUE(presenter);
    EXPECT_TRUE(ForeignTileAlive(*probe_, classic));  // nothing is touched before the first frame
    presenter->Present(Whole(Solid(320, 240, 0)), Solid(320, 240, 0));
    EXPECT_FALSE(ForeignTileAlive(*probe_, classic));
    presenter->LeaveWithColour(0x000000);
  }
  // Only _XROOTPMAP_ID: the owner is not known to have left its pixmap for us to free. (The
  // older ESETROOT_PMAP_ID goes first: the new setter's pixmap may well get the same number.)
  XDeleteProperty(probe_->display(), probe_->root(), probe_->Intern("ESETROOT_PMAP_ID"));
  XSync(probe_->display(), False);
  const Pixmap halfway = SetForeignWallpaper(server_->display(), 0x654321, false);
  ASSERT_TRUE(ForeignTileAlive(*probe_, halfway)) << "set";
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0)), Solid(320, 240, 0));
  EXPECT_TRUE(ForeignTileAlive(*probe_, halfway));
}

TEST_F(RootPresenterTest, LeavingWithTheColourDeletesThePropertiesAndFreesThePixmap) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0x00FF00)), Solid(320, 240, 0x00FF00));
  const Pixmap ours = presenter->PublishedPixmap();
  presenter->LeaveWithColour(0x3A6EA5);
  presenter.reset();
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), static_cast<Pixmap>(None));
  EXPECT_EQ(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID"), static_cast<Pixmap>(None));
  EXPECT_FALSE(PixmapAlive(*probe_, ours));
  EXPECT_EQ(PixelOnScreen(*probe_, 100, 100), 0x3A6EA5u);
}

TEST_F(RootPresenterTest, LeavingWithThePictureKeepsAPublishedPixmapAlive) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0xABCDEF)), Solid(320, 240, 0xABCDEF));
  const Pixmap ours = presenter->PublishedPixmap();
  presenter->LeaveKeepingPicture();
  presenter.reset();  // our connection is closed
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), ours);
  EXPECT_TRUE(PixmapAlive(*probe_, ours));
  EXPECT_EQ(PixelOnScreen(*probe_, 5, 5), 0xABCDEFu);
  // The next presenter frees it the classic way.
  auto next = RootPresenter::Open(server_->display());
  next->Present(Whole(Solid(100, 80, 0)), Solid(100, 80, 0));
  EXPECT_NE(PixmapWidth(*probe_, ours), 320u);
}

TEST_F(RootPresenterTest, ForeignWallpaperIsLeftAloneUntilTakenBack) {
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  presenter->Present(Whole(Solid(320, 240, 0x00FF00)), Solid(320, 240, 0x00FF00));
  const Pixmap foreign = SetForeignWallpaper(server_->display(), 0x808080, true);
  presenter->Yield();
  const XrgbImage red = Solid(320, 240, 0xFF0000);
  presenter->Present(Whole(red), red);
  EXPECT_EQ(PixelOnScreen(*probe_, 50, 50), 0x808080u);
  EXPECT_EQ(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID"), foreign);

  ASSERT_TRUE(ForeignTileAlive(*probe_, foreign)) << std::hex << foreign << " " << presenter->PublishedPixmap();
  presenter->TakeBack();
  EXPECT_FALSE(ForeignTileAlive(*probe_, foreign));
  EXPECT_EQ(PixelOnScreen(*probe_, 50, 50), 0xFF0000u);  // the latest frame, shown whole
  EXPECT_TRUE(presenter->IsOurs(ReadPixmapProperty(*probe_, "_XROOTPMAP_ID")));
  EXPECT_TRUE(presenter->IsOurs(ReadPixmapProperty(*probe_, "ESETROOT_PMAP_ID")));
}

}  // namespace
}  // namespace x11_test
