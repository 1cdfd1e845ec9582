// Under a compositing manager the desktop shows what the manager paints: each frame of a
// transition must still reach the screen.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include "platform/x11/desktop_events.h"
#include "platform/x11/root_presenter.h"
#include "tests/platform_x11/recording_sink.h"
#include "tests/platform_x11/x11_fixture.h"

namespace x11_test {
namespace {

using platform::ddraw::XrgbImage;
using platform::x11::RootPresenter;

class CompositorTest : public XvfbTest {
 protected:
  // A skip or a failed assertion leaves only this function, so each test must check IsSkipped()
  // and HasFatalFailure() after calling it.
  void StartCompositor() {
    if (!ProgramInstalled("picom")) GTEST_SKIP() << "picom is not installed";
    compositor_ = BackgroundProgram::Start(
        server_->display(), {"picom", "--config", "/dev/null", "--backend", "xrender", "--no-vsync"});
    ASSERT_TRUE(compositor_);
    // A compositing manager for screen 0 owns this selection. Waiting for an owner matters because
    // a started process may not have taken over the screen yet.
    const Atom selection = probe_->Intern("_NET_WM_CM_S0");
    ASSERT_TRUE(WaitFor([&] { return XGetSelectionOwner(probe_->display(), selection) != None; }, 10000))
        << "picom did not start";
  }
  std::unique_ptr<BackgroundProgram> compositor_;
};

TEST_F(CompositorTest, EveryFrameOfATransitionReachesTheCompositedScreen) {
  StartCompositor();
  if (IsSkipped() || HasFatalFailure()) return;
  auto presenter = RootPresenter::Open(server_->display());
  ASSERT_TRUE(presenter);
  XrgbImage frame = Solid(320, 240, 0x000080);
  presenter->Present({RECT{0, 0, 320, 240}}, frame);
  // The old colour must be on the screen before the wipe starts, since the steps below compare the
  // bands not yet reached with it.
  ASSERT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, 160, 120) == 0x000080u; }, 2000));

  // A wipe from the left in eight steps: each step changes one band, and each shows.
  for (int step = 0; step < 8; ++step) {
    // Step 3 covers x from 120 up to but not including 160; eight bands of 40 fill the 320 pixels.
    const RECT band{step * 40, 0, step * 40 + 40, 240};
    for (int y = band.top; y < band.bottom; ++y) {
      for (int x = band.left; x < band.right; ++x) frame.pixels[static_cast<std::size_t>(y) * 320 + x] = 0xFFA000;
    }
    presenter->Present({band}, frame);
    // Reads the middle of the band, x = 140 for step 3. Waiting inside the loop makes each step
    // show by itself; a check after the loop would pass with only the last frame painted.
    EXPECT_TRUE(WaitFor([&] { return PixelOnScreen(*probe_, band.left + 20, 120) == 0xFFA000u; }, 1000))
        << "step " << step;
    // The next band must still be the old colour. After step 7 there is none: band.right + 20
    // would be 340, outside the screen.
    if (step < 7) {
      EXPECT_EQ(PixelOnScreen(*probe_, band.right + 20, 120), 0x000080u) << "step " << step;
    }
  }
  // Had picom died on the way, the steps above would have been shown without compositing and
  // proved nothing.
  EXPECT_TRUE(compositor_->Running());
}

TEST_F(CompositorTest, TheCompositorsOverlayWindowDoesNotHideTheBareDesktopFromInput) {
  StartCompositor();
  if (IsSkipped() || HasFatalFailure()) return;
  RecordingSink sink;
  auto events = platform::x11::DesktopEvents::Start(server_->display(), sink, {});
  ASSERT_TRUE(events);
  XTestFakeMotionEvent(probe_->display(), -1, 30, 40, CurrentTime);
  // Button 5 is the wheel turned down, reported as -120 at the pointer's place. The line arrives
  // only if the compositor's own window over the screen is not mistaken for a program's window.
  XTestFakeButtonEvent(probe_->display(), 5, True, CurrentTime);
  XTestFakeButtonEvent(probe_->display(), 5, False, CurrentTime);
  XSync(probe_->display(), False);
  EXPECT_TRUE(sink.WaitForLine("wheel -120 30,40")) << Joined(sink.Lines());
}

}  // namespace
}  // namespace x11_test
