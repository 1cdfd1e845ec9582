// The preview as the transition page drives it: the demo window on a page, its runner and its
// two threads; what the window shows is read from the virtual desktop.
#include <atomic>
#include <chrono>
#include <thread>

#include "options/demo_pictures.h"
#include "platform/ddraw/window_output.h"
#include "platform/user/paint.h"
#include "platform/user/system_params.h"
#include "tests/options_demo/demo_fixture.h"

namespace demo_test {
namespace {

using namespace std::chrono_literals;

class DemoPageTest : public ::testing::Test {
 protected:
  // The picture the next run leads to.
  static int NextPicture() { return kCycleAfter[DemoPictureCounter()]; }
  // Waits on the drawing thread (real time) until the runner's state is DEMO_STOP.
  static void WaitForStop(CDemoTransition& runner) {
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (runner.state.load() != DEMO_STOP && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  }

  DemoDisplay display_;
};

TEST_F(DemoPageTest, TheWindowStartsOnPicture156AndEachRunLeadsToTheNextPictureOfTheCycle) {
  DemoPage page;
  EXPECT_EQ(PictureShown(page.WindowPixels()), 156);
  // Index -1 shows the next picture at once: one frame, no effect.
  for (int run = 1; run <= 4; ++run) {
    SCOPED_TRACE(run);
    const int expected = NextPicture();
    page.Select(-1);
    ASSERT_TRUE(
        page.PumpUntil([&] { return page.Frames().Steps() == run && page.Runner().state.load() == DEMO_IDLE; }));
    EXPECT_EQ(page.Frames().Finals(), 0);
    EXPECT_TRUE(page.PumpUntil([&] { return PictureShown(page.WindowPixels()) == expected; }, 2000ms));
  }
}

TEST_F(DemoPageTest, TheCycleGoesOnAcrossPagesWhileEachPageStartsOn156) {
  int last = 0;
  {
    DemoPage page;
    last = NextPicture();
    page.Select(30);
    ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 1; }));
    EXPECT_TRUE(page.PumpUntil([&] { return PictureShown(page.WindowPixels()) == last; }, 2000ms));
  }
  DemoPage page;
  EXPECT_EQ(PictureShown(page.WindowPixels()), 156);
  const int expected = NextPicture();
  EXPECT_EQ(expected, last == 154 ? 156 : last == 156 ? 155 : 154);
  page.Select(31);
  ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 1; }));
  EXPECT_TRUE(page.PumpUntil([&] { return PictureShown(page.WindowPixels()) == expected; }, 2000ms));
}

// A new selection while a demo runs: the running one stops within a frame on its whole new
// picture, then the new choice runs to its end towards the next picture of the cycle.
TEST_F(DemoPageTest, ANewSelectionCutsTheRunningDemoShortAndRunsNext) {
  DemoPage page;
  CDemoTransition& runner = page.Runner();
  const int first = NextPicture();
  const int second = kCycleAfter[(DemoPictureCounter() + 1) % 3];
  std::vector<int> pictures;
  page.Frames().OnStep([&](int n) {
    if (n == 10) {
      page.Select(30);  // "Vertical Shutter": 40 frames
      WaitForStop(runner);
    }
  });
  page.Frames().OnFinal([&](int) {
    pictures.push_back(PictureInBuffer(ReadPixels(runner.Shown())));
    // A paint while this reads the buffer (under a lock) found it busy: paint once more.
    InvalidateRect(runner.Window(), nullptr, TRUE);
  });
  page.Select(5);  // "Clock Pointer": 720 frames
  ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 2; }));
  EXPECT_EQ(page.Frames().StepsPerRun(), (std::vector<int>{10, 40}));
  EXPECT_EQ(pictures, (std::vector<int>{first, second}));
  EXPECT_TRUE(page.PumpUntil([&] { return PictureShown(page.WindowPixels()) == second; }, 2000ms));
}

// Of three selections made while one demo runs, the first runs next and the others are dropped.
TEST_F(DemoPageTest, OfThreeQuickSelectionsTheFirstRuns) {
  DemoPage page;
  CDemoTransition& runner = page.Runner();
  page.Frames().OnStep([&](int n) {
    if (n == 10) {
      page.Select(31);  // "Horizontal Shutter": 20 frames
      page.Select(30);  // "Vertical Shutter": 40 frames
      page.Select(12);  // "Close Screen": 34 frames
      WaitForStop(runner);
      // All three reach the controller while the stop is under way (the effect would see it
      // at this frame's end): a pick made after the stopped demo has returned is a new pick.
      std::this_thread::sleep_for(50ms);
    }
  });
  page.Select(5);
  ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 2; }));
  // Nothing else runs afterwards.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(page.Frames().StepsPerRun(), (std::vector<int>{10, 20}));
  EXPECT_EQ(runner.state.load(), DEMO_IDLE);
}

// Closing the page while a demo runs: the demo is not stopped; it finishes on its own, on
// buffers that outlive the window, and then both threads end.
TEST_F(DemoPageTest, ClosingThePageLetsTheRunningDemoFinishThenTheThreadsEnd) {
  DemoPage page;
  std::atomic<bool> closeNow{false};
  std::atomic<bool> closed{false};
  page.Frames().OnStep([&](int n) {
    if (n != 5) return;
    closeNow = true;
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (!closed && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  });
  page.Select(30);
  ASSERT_TRUE(page.PumpUntil([&] { return closeNow.load(); }));
  const HWND demoWindow = page.Dialog().Handle();
  page.Close();
  closed = true;
  EXPECT_FALSE(IsWindow(demoWindow));
  EXPECT_TRUE(page.Threads().WaitUntilEnded(10s));
  EXPECT_EQ(page.Frames().StepsPerRun(), (std::vector<int>{40}));
  EXPECT_EQ(platform::ddraw::CaptureWindow(demoWindow).width, 0);
}

// A display change while a demo runs: the demo stops, the window gets new buffers in the new
// format showing picture 156, and the next demo draws into them.
TEST_F(DemoPageTest, ADisplayChangeRebuildsTheBuffersOnceNoDemoDraws) {
  DemoPage page;
  CDemoTransition& runner = page.Runner();
  CNativeSurface* oldShown = page.Dialog().ShownBuffer();
  std::atomic<bool> changeNow{false};
  page.Frames().OnStep([&](int n) {
    if (n != 10) return;
    changeNow = true;
    WaitForStop(runner);  // the rebuild stops the demo before it replaces anything
  });
  page.Select(5);
  ASSERT_TRUE(page.PumpUntil([&] { return changeNow.load(); }));
  platform::desktop::SetDisplayMode(platform::desktop::DisplayMode{800, 600, 16, 60});
  ASSERT_TRUE(page.PumpUntil([&] { return page.Dialog().ShownBuffer() != oldShown; }));
  EXPECT_EQ(page.Frames().Finals(), 1);
  EXPECT_EQ(page.Frames().Steps(), 10);
  EXPECT_EQ(&runner.Shown(), page.Dialog().ShownBuffer());
  EXPECT_EQ(&runner.NextPicture(), page.Dialog().NextPictureBuffer());
  EXPECT_EQ(ReadPixels(*page.Dialog().ShownBuffer()).size(), static_cast<std::size_t>(kDemoWidth * kDemoHeight));

  page.Select(0);
  ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 2; }));
  EXPECT_EQ(page.Frames().StepsPerRun().back(), 67);
  EXPECT_TRUE(ReadPixels(runner.Shown()) == ReadPixels(runner.NextPicture()));
}

// The rebuild's wait for a running demo is bounded: a demo that does not come to the end of its
// frame keeps the lock, the wait gives up (the rebuild then leaves the surfaces alone), and once
// the frame ends the stop asked for takes effect.
TEST_F(DemoPageTest, TheWaitForARunningDemoToStopIsBounded) {
  DemoPage page;
  CDemoTransition& runner = page.Runner();
  std::atomic<bool> inFrame{false};
  std::atomic<bool> release{false};
  page.Frames().OnStep([&](int n) {
    if (n != 3) return;
    inFrame = true;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
  });
  page.Select(30);  // "Vertical Shutter": 40 frames
  ASSERT_TRUE(page.PumpUntil([&] { return inFrame.load(); }));
  std::unique_lock<std::mutex> hold = runner.StopAndHoldDrawing(50ms);
  EXPECT_FALSE(hold.owns_lock());
  EXPECT_EQ(runner.state.load(), DEMO_STOP);
  release = true;
  hold = runner.StopAndHoldDrawing(5s);
  EXPECT_TRUE(hold.owns_lock());
  hold.unlock();
  ASSERT_TRUE(page.PumpUntil([&] { return page.Frames().Finals() == 1; }));
  EXPECT_EQ(page.Frames().StepsPerRun(), (std::vector<int>{3}));
}

}  // namespace
}  // namespace demo_test
