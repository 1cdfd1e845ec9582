// Sent, posted and thread messages across threads; queue retrieval; registered messages.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/user/queue_integration.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;

// Exercises sent, posted and thread messages between the test's thread and helper threads, along
// with retrieval order, window teardown and window search. LoopThread creates windows on a second
// thread through its lambda and handles their messages there. Recorder notes each message with the
// thread that handled it, and tests read it back by window and message. HelperProc adds a slow
// handler and one that sends back to the caller's thread. The recorder is shared, so it is cleared
// before each test, and leftover messages are dropped after it.
class Messages : public ::testing::Test {
 protected:
  void SetUp() override { Recorder::Instance().Clear(); }
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

constexpr UINT kSlowMessage = WM_USER + 5;
constexpr UINT kRelayMessage = WM_USER + 6;
// Atomic because the handler writes it on the loop thread while the test reads it on its own.
std::atomic<bool> g_slowHandled{false};
HWND g_relayTarget = nullptr;

// Takes its time with kSlowMessage; relays kRelayMessage to g_relayTarget by SendMessage.
LRESULT HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSlowMessage) {
    Sleep(30);
    // Set after the sleep, so a SendMessage that returned early would find it still false.
    g_slowHandled = true;
    return 42;
  }
  // The added 100 marks the outer answer: 5 and 6 give 11 from the target window and 111 for the
  // first sender.
  if (message == kRelayMessage) return SendMessage(g_relayTarget, kAddMessage, wParam, lParam) + 100;
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeHelper() {
  // A class name can be registered only once, so the static initialiser does it on the first call.
  // The language makes this safe when the first calls come from several threads.
  static bool registered = [] {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = HelperProc;
    windowClass.lpszClassName = "UserTestHelper";
    return RegisterClass(&windowClass) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowEx(0, "UserTestHelper", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(Messages, SendToAnotherThreadWaitsForItsAnswer) {
  HWND remote = nullptr;
  HWND slow = nullptr;
  LoopThread loop([&] {
    remote = MakeRecorder();
    slow = MakeHelper();
  });
  EXPECT_EQ(SendMessage(remote, kAddMessage, 2, 3), 5);
  auto received = Recorder::Instance().Of(remote, kAddMessage);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].threadId, loop.Id()) << "handled on the window's own thread";
  EXPECT_EQ(GetWindowThreadProcessId(remote, nullptr), loop.Id());

  g_slowHandled = false;
  EXPECT_EQ(SendMessage(slow, kSlowMessage, 0, 0), 42);
  EXPECT_TRUE(g_slowHandled) << "SendMessage returned before the handler finished";
  // The window belongs to the loop thread, and only its owner may destroy it, so it is asked to
  // close itself.
  SendMessage(remote, WM_CLOSE, 0, 0);
  SendMessage(slow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(remote));
}

TEST_F(Messages, SendOnOwnThreadIsADirectCall) {
  HWND local = MakeRecorder();
  EXPECT_EQ(SendMessage(local, kAddMessage, 40, 2), 42);
  EXPECT_EQ(Recorder::Instance().Of(local, kAddMessage).size(), 1u);
  MSG message;
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE)) << "a sent message never enters the queue";
  DestroyWindow(local);
}

TEST_F(Messages, SenderHandlesMessagesSentToItWhileItWaits) {
  // The main thread sends to the loop thread, whose handler sends back to the main thread's
  // window before answering: without handling incoming sends while waiting, both would hang.
  HWND local = MakeRecorder();
  // Must be set before kRelayMessage is sent, because the handler on the loop thread reads it.
  g_relayTarget = local;
  HWND relay = nullptr;
  LoopThread loop([&] { relay = MakeHelper(); });
  EXPECT_EQ(SendMessage(relay, kRelayMessage, 5, 6), 111);
  auto received = Recorder::Instance().Of(local, kAddMessage);
  ASSERT_EQ(received.size(), 1u);
  // The nested message ran on this thread, while it was still inside its own SendMessage.
  EXPECT_EQ(received[0].threadId, GetCurrentThreadId());
  SendMessage(relay, WM_CLOSE, 0, 0);
  DestroyWindow(local);
}

TEST_F(Messages, PostedMessagesReachTheOwnerInOrder) {
  HWND remote = nullptr;
  LoopThread loop([&] { remote = MakeRecorder(); });
  // wParam carries the index, so lost, doubled or swapped messages all show in the comparison
  // below.
  for (WPARAM i = 0; i < 20; ++i) ASSERT_TRUE(PostMessage(remote, WM_USER + 10, i, 0));
  ASSERT_TRUE(PumpUntil([&] { return Recorder::Instance().Of(remote, WM_USER + 10).size() == 20; }));
  auto received = Recorder::Instance().Of(remote, WM_USER + 10);
  for (WPARAM i = 0; i < 20; ++i) {
    EXPECT_EQ(received[i].wParam, i);
    EXPECT_EQ(received[i].threadId, loop.Id());
  }
  SendMessage(remote, WM_CLOSE, 0, 0);
  // The handle is dead now: a post fails with an error code, while a send simply answers 0 instead
  // of waiting.
  EXPECT_FALSE(PostMessage(remote, WM_USER + 10, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessage(remote, kAddMessage, 1, 1), 0);
}

TEST_F(Messages, ThreadMessagesNeedAQueue) {
  std::atomic<DWORD> id{0};
  // Used in both directions: the main thread sets it to let the worker go on, and the worker
  // clears it once its queue exists.
  std::atomic<bool> queueMade{false};
  // Written by the worker without a lock; the main thread reads it only after the join.
  MSG got{};
  std::thread worker([&] {
    id = GetCurrentThreadId();
    while (!queueMade) std::this_thread::yield();
    MSG message;
    PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists from here
    queueMade = false;
    GetMessage(&got, nullptr, 0, 0);
  });
  while (id == 0) std::this_thread::yield();
  // The worker is still spinning and has made no queue, so there is nothing to post to.
  EXPECT_FALSE(PostThreadMessage(id, WM_APP, 1, 2));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  queueMade = true;
  while (queueMade) std::this_thread::yield();
  EXPECT_TRUE(PostThreadMessage(id, WM_APP, 1, 2));
  worker.join();
  // A null window is what marks a thread message.
  EXPECT_EQ(got.hwnd, nullptr);
  EXPECT_EQ(got.message, WM_APP);
  EXPECT_EQ(got.wParam, 1u);
  EXPECT_EQ(got.lParam, 2);
}

TEST_F(Messages, RetrievalOrderAndFilters) {
  HWND first = MakeRecorder();
  HWND second = MakeRecorder();
  // Posted first yet expected last: WM_QUIT is handed out only when no posted message is left.
  PostQuitMessage(3);
  PostMessage(first, WM_USER + 1, 0, 0);
  PostMessage(second, WM_USER + 2, 0, 0);
  PostMessage(nullptr, WM_USER + 3, 0, 0);  // a thread message

  MSG message;
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.message, WM_USER + 1u) << "posted messages come before WM_QUIT";
  // The window filter passes over the message for first, which is ahead in the queue and stays
  // there.
  ASSERT_TRUE(PeekMessage(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 2u);
  // The handle value -1 asks for messages without a window.
  ASSERT_TRUE(PeekMessage(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_USER + 3u);
  // Only WM_USER + 1 is left among the posted messages, just below the range, and the pending
  // WM_QUIT is not reported while it waits.
  EXPECT_FALSE(PeekMessage(&message, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE)) << "range filter";
  EXPECT_TRUE(PeekMessage(&message, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  // WM_QUIT is handed out once; after that the queue is empty.
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetMessage(&message, reinterpret_cast<HWND>(0x7777), 0, 0), -1) << "no such window";
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(Messages, DestroyingAWindowDropsItsQueuedMessages) {
  HWND window = MakeRecorder();
  PostMessage(window, WM_USER + 1, 0, 0);
  DestroyWindow(window);
  MSG message;
  EXPECT_FALSE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, AnEndingThreadTakesItsWindowsAndAnswersWaitingSenders) {
  // Signalled after doomed has been assigned, so the main thread reads a finished handle.
  HANDLE windowMade = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND doomed = nullptr;
  std::thread owner([&] {
    doomed = MakeRecorder();
    SetEvent(windowMade);
    Sleep(50);  // ends without ever looking at its queue
  });
  WaitForSingleObject(windowMade, INFINITE);
  // A handled message would have answered 3. The owner never handles it, so the 0 comes from the
  // end of its thread.
  EXPECT_EQ(SendMessage(doomed, kAddMessage, 1, 2), 0) << "the sender must not wait for ever";
  owner.join();
  EXPECT_FALSE(IsWindow(doomed));
  CloseHandle(windowMade);
}

TEST_F(Messages, WindowTreeAndSearch) {
  HWND progman = nullptr, view = nullptr, list = nullptr, other = nullptr;
  // Builds a popup, progman, with the child view, which in turn holds the siblings list and other.
  // For child windows the menu argument is the control id, here 1 and 2. All four belong to the
  // shell's thread.
  LoopThread shell([&] {
    progman = CreateWindowEx(0, RecorderClass(), "Program Manager", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
    view = CreateWindowEx(0, RecorderClass(), "", WS_CHILD, 0, 0, 0, 0, progman, nullptr, nullptr, nullptr);
    list = CreateWindowEx(0, RecorderClass(), "FolderView", WS_CHILD, 0, 0, 0, 0, view,
                          reinterpret_cast<HMENU>(1), nullptr, nullptr);
    other = CreateWindowEx(0, RecorderClass(), "Other", WS_CHILD, 0, 0, 0, 0, view, reinterpret_cast<HMENU>(2),
                           nullptr, nullptr);
  });
  HWND desktop = GetDesktopWindow();
  // Class and title match whatever their case, and the next line shows that a null parent means
  // the desktop.
  EXPECT_EQ(FindWindowEx(desktop, nullptr, "usertestrecorder", "PROGRAM MANAGER"), progman);
  EXPECT_EQ(FindWindowEx(nullptr, nullptr, nullptr, "Program Manager"), progman);
  EXPECT_EQ(FindWindowEx(progman, nullptr, "UserTestRecorder", nullptr), view);
  EXPECT_EQ(FindWindowEx(view, nullptr, "UserTestRecorder", nullptr), list);
  // The search starts after the given child, so it moves on to the next sibling; after the last
  // one it answers null.
  EXPECT_EQ(FindWindowEx(view, list, "UserTestRecorder", nullptr), other);
  EXPECT_EQ(FindWindowEx(view, other, "UserTestRecorder", nullptr), nullptr);
  EXPECT_EQ(FindWindowEx(view, nullptr, "NoSuchClass", nullptr), nullptr);
  EXPECT_EQ(GetParent(list), view);
  EXPECT_EQ(GetDlgItem(view, 2), other);
  EXPECT_EQ(GetWindowThreadProcessId(list, nullptr), shell.Id());

  char title[32];
  EXPECT_EQ(GetWindowText(list, title, sizeof title), 10);
  EXPECT_STREQ(title, "FolderView");
  // A buffer of 4 holds three characters and the terminator, and the return value counts only the
  // characters.
  EXPECT_EQ(GetWindowText(list, title, 4), 3) << "cut to the buffer";
  EXPECT_STREQ(title, "Fol");
  EXPECT_TRUE(SetWindowText(list, "Renamed"));
  EXPECT_EQ(Recorder::Instance().Of(list, WM_SETTEXT).size(), 1u);
  EXPECT_EQ(GetWindowTextLength(list), 7);

  EXPECT_FALSE(DestroyWindow(progman)) << "only the owning thread destroys a window";
  SendMessage(progman, WM_CLOSE, 0, 0);
  // Destroying the top window takes the whole tree along, so list goes without a message of its
  // own.
  EXPECT_FALSE(IsWindow(progman));
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(Recorder::Instance().Of(view, WM_DESTROY).size(), 1u);
  auto order = Recorder::Instance().MessagesOf(progman);
  // Guards the next line: with fewer than two entries the unsigned size() - 2 would wrap round to
  // a huge index.
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[order.size() - 2], WM_DESTROY);
  EXPECT_EQ(order.back(), WM_NCDESTROY);
}

TEST(RegisteredMessages, OneNumberPerNameWhateverItsCase) {
  UINT menu = RegisterWindowMessage("UserTest_Menu");
  // Registered messages get numbers from 0xC000 to 0xFFFF, apart from the WM_USER and WM_APP
  // ranges, so they cannot collide with those.
  EXPECT_GE(menu, 0xC000u);
  EXPECT_LE(menu, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("usertest_menu"), menu);
  EXPECT_EQ(RegisterWindowMessage("USERTEST_MENU"), menu);
  EXPECT_NE(RegisterWindowMessage("UserTest_Wheel"), menu);
  // The name comes back as it was spelled at the first registration; a number that was never
  // registered gives an empty string.
  EXPECT_EQ(platform::user::RegisteredMessageName(menu), "UserTest_Menu");
  EXPECT_EQ(platform::user::RegisteredMessageName(WM_USER), "");

  // A name of 255 characters is the longest accepted; one more, like an empty or null name, gives
  // 0.
  std::string longest(255, 'x');
  EXPECT_NE(RegisterWindowMessage(longest.c_str()), 0u);
  EXPECT_EQ(RegisterWindowMessage((longest + "x").c_str()), 0u);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST(RegisteredMessages, SameNumberFromEveryThread) {
  std::vector<UINT> numbers(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Two spellings of one name race for the first registration and must end with one number. Each
    // thread writes its own element, so the vector needs no lock, and i is copied because the loop
    // goes on changing it.
    threads.emplace_back([&, i] { numbers[i] = RegisterWindowMessage(i % 2 ? "UserTest_Race" : "usertest_RACE"); });
  }
  for (auto& t : threads) t.join();
  for (UINT number : numbers) EXPECT_EQ(number, numbers[0]);
}

}  // namespace
