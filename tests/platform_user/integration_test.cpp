// A foreign event loop driving a thread's queue, and messages from other processes.
#include <gtest/gtest.h>

#include "platform/user/dialog.h"
#include "platform/user/queue_integration.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;

// Runs a thread's queue without a GetMessage loop of its own: a callback reports arrivals,
// ProcessPendingMessages drains without blocking, and a wait hook stands in for the blocking wait
// of a modal run. It also delivers messages by registered name, to a handle or to a class and
// title. Callback and wait hook are set per thread and refer to local variables of a test, so
// TearDown removes both; left in place they would touch dead variables during the next test.
class Integration : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::Instance().Clear(); }
  void TearDown() override {
    platform::user::SetMessageArrivalCallback(GetCurrentThreadId(), nullptr);
    platform::user::SetMessageWaitHook(GetCurrentThreadId(), nullptr);
    platform::user::DiscardPendingMessages();
  }
};

TEST_F(Integration, ArrivalCallbackAndNonBlockingDrain) {
  HWND window = MakeRecorder();
  std::atomic<int> wakes{0};
  platform::user::SetMessageArrivalCallback(GetCurrentThreadId(), [&] { ++wakes; });
  std::thread([&] {
    PostMessage(window, WM_USER + 1, 0, 0);
    PostMessage(window, WM_USER + 2, 0, 0);
  }).join();
  // One call for each post, not one for the pair. The join has already ended the posting thread,
  // so the count is final.
  EXPECT_EQ(wakes.load(), 2);

  // Queued before the drain to show that a pending quit neither stops the two posted messages nor
  // gets consumed with them.
  PostQuitMessage(0);
  // Gives the drain's return value something to measure: the milliseconds until the next timer is
  // due. The lower bound of 50000 leaves ten seconds for a slow machine.
  SetTimer(window, 1, 60000, nullptr);
  DWORD untilTimer = platform::user::ProcessPendingMessages();
  EXPECT_EQ(Recorder::Instance().Of(window, WM_USER + 1).size(), 1u);
  EXPECT_EQ(Recorder::Instance().Of(window, WM_USER + 2).size(), 1u);
  EXPECT_GT(untilTimer, 50000u);
  EXPECT_LE(untilTimer, 60000u);
  MSG message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT) << "WM_QUIT stays for the loop that owns it";

  // A message sent from another thread is answered by the drain too.
  std::atomic<LRESULT> answer{0};
  std::thread sender([&] { answer = SendMessage(window, kAddMessage, 20, 22); });
  // The comma expression drains once and yields false, so the condition holds only when a later
  // check finds the answer. The sender stays blocked until this thread handles its message, so the
  // join has to come after this.
  ASSERT_TRUE(PumpUntil([&] { return answer.load() != 0 || (platform::user::ProcessPendingMessages(), false); }));
  sender.join();
  EXPECT_EQ(answer.load(), 42);
  DestroyWindow(window);
}

int g_reposts = 0;
// Each handled message queues its successor, so a drain that ran until the queue was empty would
// never return.
LRESULT RepostingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 20) {
    ++g_reposts;
    PostMessage(window, WM_USER + 20, 0, 0);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(Integration, DrainHandlesOnlyWhatWasPending) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = RepostingProc;
  windowClass.lpszClassName = "UserTestReposter";
  RegisterClass(&windowClass);
  HWND window = CreateWindowEx(0, "UserTestReposter", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  g_reposts = 0;
  PostMessage(window, WM_USER + 20, 0, 0);
  platform::user::ProcessPendingMessages();
  EXPECT_EQ(g_reposts, 1) << "a message posted meanwhile waits for the next drain";
  platform::user::ProcessPendingMessages();
  EXPECT_EQ(g_reposts, 2);
  DestroyWindow(window);
}

TEST_F(Integration, ModalRunsWaitThroughTheWaitHook) {
  std::atomic<int> waits{0};
  // Sleeps for a millisecond and returns, after which the run looks at its queue again. This
  // repeats until the other thread calls EndDialog after about 30 ms.
  platform::user::SetMessageWaitHook(GetCurrentThreadId(), [&](DWORD) {
    ++waits;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  struct Waiting : platform::user::Dialog {
    Waiting() : Dialog(147) {}
    std::thread ender;
    BOOL OnInitDialog() override {
      HWND window = Handle();
      ender = std::thread([window] {
        Sleep(30);
        ::EndDialog(window, 12);
      });
      return TRUE;
    }
  } dialog;
  EXPECT_EQ(dialog.DoModal(), 12);
  dialog.ender.join();
  // The number of waits depends on timing, so the test asks only for at least one.
  EXPECT_GT(waits.load(), 0);
}

TEST_F(Integration, ExternalMessagesArriveByName) {
  HWND main = MakeRecorder("Vellora Main");
  UINT menu = RegisterWindowMessage("UserTest_External");
  // The name differs in case from the registered one and must still give the same message number.
  EXPECT_TRUE(platform::user::DeliverExternalMessage(main, "usertest_external", 3, 0));
  EXPECT_TRUE(platform::user::DeliverExternalMessage("UserTestRecorder", "Vellora Main", "UserTest_External", 5, 0));
  EXPECT_FALSE(platform::user::DeliverExternalMessage("NoSuchClass", nullptr, "UserTest_External", 5, 0));
  EXPECT_FALSE(platform::user::DeliverExternalMessage(static_cast<HWND>(nullptr), "UserTest_External", 5, 0));
  platform::user::ProcessPendingMessages();
  auto received = Recorder::Instance().Of(main, menu);
  // The two refused deliveries must leave nothing behind, so exactly the accepted ones arrive, in
  // order.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].wParam, 3u);
  EXPECT_EQ(received[1].wParam, 5u);
  DestroyWindow(main);
}

}  // namespace
