// Timers: WM_TIMER on the platform clock, low priority and coalesced.
#include <gtest/gtest.h>

#include "platform/user/queue_integration.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;

class Timers : public ::testing::Test {
 protected:
  // The recorder is one object for the whole process, so records left by an earlier test would
  // upset the counts.
  void SetUp() override { Recorder::Instance().Clear(); }
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

TEST_F(Timers, FollowTheTimeScale) {
  TimeScaleGuard fast(0.01);  // 1000 platform ms pass in 10 real ms
  HWND window = MakeRecorder();
  ASSERT_EQ(SetTimer(window, 7, 1000, nullptr), 7u);
  DWORD start = GetTickCount();
  MSG message;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 7u);
    DispatchMessage(&message);
  }
  // Three periods of 1000 make 3000 platform ms, about 30 real ms at this scale. The unsigned
  // subtraction stays right even if the tick count wraps in between.
  EXPECT_GE(GetTickCount() - start, 3000u) << "three periods of platform time";
  EXPECT_EQ(Recorder::Instance().Of(window, WM_TIMER).size(), 3u);
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_FALSE(KillTimer(window, 7));
  DestroyWindow(window);
}

TEST_F(Timers, ALateThreadGetsOneTimerMessageAfterItsPostedOnes) {
  TimeScaleGuard fast(0.01);
  HWND window = MakeRecorder();
  SetTimer(window, 1, 100, nullptr);
  Sleep(2000);  // twenty periods without looking at the queue
  PostMessage(window, WM_USER + 1, 0, 0);
  MSG message;
  // The timer fell due long before the message was posted, so arrival order alone would put
  // WM_TIMER first.
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 1u) << "timer messages come last";
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_TIMER);
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) << "no backlog of timer messages";
  DestroyWindow(window);
}

TEST_F(Timers, PeekWithoutRemovingKeepsTheTimerDue) {
  TimeScaleGuard fast(0.01);
  HWND window = MakeRecorder();
  SetTimer(window, 2, 100, nullptr);
  Sleep(200);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
  // The first peek left the timer message in place. This one filters on WM_TIMER and must find it
  // at once, with no further sleep.
  ASSERT_TRUE(PeekMessage(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(message.wParam, 2u);
  DestroyWindow(window);
  // Two more periods pass, so a timer that outlived its window would be due again by the next
  // peek.
  Sleep(200);
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) << "a destroyed window's timers go with it";
}

TEST_F(Timers, SettingAgainRestartsAndThreadTimersCallTheirProcedure) {
  TimeScaleGuard fast(0.01);
  HWND window = MakeRecorder();
  SetTimer(window, 3, 100000, nullptr);
  SetTimer(window, 3, 100, nullptr);  // same id: one timer with the new period
  // A timer procedure is a plain function pointer, so the lambda can't capture and the counter has
  // to be static. It is reset because a static keeps its value when the test is repeated in one
  // process.
  static int calls = 0;
  calls = 0;
  // Without a window the id passed in is ignored. The returned id is the one that KillTimer needs.
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
  ASSERT_NE(threadTimer, 0u);
  ASSERT_TRUE(PumpUntil([&] { return calls >= 2 && Recorder::Instance().Of(window, WM_TIMER).size() >= 2; }));
  EXPECT_TRUE(KillTimer(nullptr, threadTimer));
  EXPECT_TRUE(KillTimer(window, 3));
  DestroyWindow(window);
}

TEST_F(Timers, OnlyTheOwningThreadSetsAWindowTimer) {
  HWND remote = nullptr;
  // LoopThread's constructor returns only after setup has run, so remote is already set on the
  // next line.
  LoopThread loop([&] { remote = MakeRecorder(); });
  EXPECT_EQ(SetTimer(remote, 1, 100, nullptr), 0u);
  // The default handling of WM_CLOSE destroys the window on its own thread, and SendMessage
  // returns after that, before the loop is told to quit.
  SendMessage(remote, WM_CLOSE, 0, 0);
}

TEST_F(Timers, ABlockedGetMessageWakesForATimer) {
  TimeScaleGuard fast(0.01);
  std::atomic<int> ticks{0};
  HWND remote = nullptr;
  {
    LoopThread loop([&] {
      remote = MakeRecorder();
      SetTimer(remote, 9, 500, nullptr);
    });
    // Nothing is posted to the loop thread meanwhile, so its GetMessage has only the timer to wake
    // it. Three periods of 500 platform ms take about 15 real ms.
    ASSERT_TRUE(PumpUntil([&] { return Recorder::Instance().Of(remote, WM_TIMER).size() >= 3; }));
    ticks = static_cast<int>(Recorder::Instance().Of(remote, WM_TIMER).size());
    SendMessage(remote, WM_CLOSE, 0, 0);
  }
  EXPECT_GE(ticks.load(), 3);
}

}  // namespace
