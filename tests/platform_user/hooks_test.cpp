// Window hooks of one thread: WH_GETMESSAGE and WH_CALLWNDPROC.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/user/queue_integration.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;

// Installs WH_GETMESSAGE and WH_CALLWNDPROC hooks on single threads and checks which messages they
// see, on which thread and in what number. Both procedures add a row to g_seen and then pass the
// call on with g_passOn; tests read the rows of one window through SeenFor. In a row, hookWParam
// is what the hook itself was given (the PM_ flag, or whether the sender is the current thread),
// while wParam belongs to the message. Hooks run on the hooked thread and tests may read from
// another, so g_lock guards the rows.
struct Seen {
  int hook;
  HWND window;
  UINT message;
  WPARAM hookWParam;
  WPARAM wParam;
  DWORD threadId;
};

std::mutex g_lock;
std::vector<Seen> g_seen;
HHOOK g_passOn = nullptr;  // the handle the procedures pass on (as a hook library keeps it)

// Returns a copy, so a caller can look through the rows without the lock while the hooked thread
// goes on adding to g_seen.
std::vector<Seen> SeenFor(HWND window) {
  std::lock_guard guard(g_lock);
  std::vector<Seen> found;
  for (auto& s : g_seen) {
    if (s.window == window) found.push_back(s);
  }
  return found;
}

LRESULT MessageHook(int code, WPARAM wParam, LPARAM lParam) {
  // By the hook contract a negative code must be passed on without being processed, so nothing is
  // recorded for it.
  if (code >= 0) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    std::lock_guard guard(g_lock);
    g_seen.push_back(Seen{WH_GETMESSAGE, message->hwnd, message->message, wParam, message->wParam,
                          GetCurrentThreadId()});
  }
  return CallNextHookEx(g_passOn, code, wParam, lParam);
}

LRESULT CallHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0) {
    auto* call = reinterpret_cast<CWPSTRUCT*>(lParam);
    // Held only to the end of this block. With two hooks installed, CallNextHookEx enters this
    // procedure again on the same thread, and std::mutex is not recursive: holding it across that
    // call would deadlock.
    std::lock_guard guard(g_lock);
    g_seen.push_back(Seen{WH_CALLWNDPROC, call->hwnd, call->message, wParam, call->wParam, GetCurrentThreadId()});
  }
  return CallNextHookEx(g_passOn, code, wParam, lParam);
}

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard guard(g_lock);
    g_seen.clear();
  }
  void TearDown() override { platform::user::DiscardPendingMessages(); }
};

TEST_F(Hooks, SeeTheirThreadsMessagesAndNoOthers) {
  HWND watched = nullptr;
  // The window is created inside the lambda so that it belongs to the shell's thread, and the
  // lines below rely on watched being set once the constructor returns.
  LoopThread shell([&] { watched = MakeRecorder(); });
  HWND local = MakeRecorder();
  // Installed from this thread for the shell's thread, as the hook library does.
  HHOOK call = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, nullptr, GetWindowThreadProcessId(watched, nullptr));
  HHOOK get = SetWindowsHookEx(WH_GETMESSAGE, MessageHook, nullptr, shell.Id());
  ASSERT_NE(call, nullptr);
  ASSERT_NE(get, nullptr);

  // Each window gets one post and one send, with wParam 1 to 4 telling the four apart. Only 1 and
  // 2 may show up in the rows.
  PostMessage(watched, WM_MOUSEMOVE, 1, 0);
  SendMessage(watched, WM_SIZE, 2, 0);
  PostMessage(local, WM_MOUSEMOVE, 3, 0);
  SendMessage(local, WM_SIZE, 4, 0);
  // A post returns before it is handled, so the test waits until both rows are there.
  ASSERT_TRUE(PumpUntil([&] { return SeenFor(watched).size() >= 2; }));
  // Handles the local post on this thread before the check below, so a hook that wrongly covered
  // this thread would have left a row by then.
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);

  auto seen = SeenFor(watched);
  ASSERT_EQ(seen.size(), 2u);
  for (auto& s : seen) EXPECT_EQ(s.threadId, shell.Id()) << "hooks run on the hooked thread";
  // The send may be handled before or after the earlier post, so the rows are told apart by hook
  // type and not by position.
  auto posted = seen[0].hook == WH_GETMESSAGE ? seen[0] : seen[1];
  auto sent = seen[0].hook == WH_CALLWNDPROC ? seen[0] : seen[1];
  EXPECT_EQ(posted.message, WM_MOUSEMOVE);
  EXPECT_EQ(posted.wParam, 1u);
  EXPECT_EQ(posted.hookWParam, PM_REMOVE);
  EXPECT_EQ(sent.message, WM_SIZE);
  EXPECT_EQ(sent.wParam, 2u);
  EXPECT_EQ(sent.hookWParam, 0u) << "sent from another thread";
  EXPECT_TRUE(SeenFor(local).empty()) << "another thread's messages stay unseen";

  EXPECT_TRUE(UnhookWindowsHookEx(call));
  EXPECT_TRUE(UnhookWindowsHookEx(get));
  EXPECT_FALSE(UnhookWindowsHookEx(get));
  // With both hooks removed, this send must leave the count at 2.
  SendMessage(watched, WM_SIZE, 5, 0);
  EXPECT_EQ(SeenFor(watched).size(), 2u);
  SendMessage(watched, WM_CLOSE, 0, 0);
  DestroyWindow(local);
}

TEST_F(Hooks, OwnThreadSendsAndRemovalOnly) {
  HWND window = MakeRecorder();
  HHOOK call = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, nullptr, GetCurrentThreadId());
  HHOOK get = SetWindowsHookEx(WH_GETMESSAGE, MessageHook, nullptr, GetCurrentThreadId());
  SendMessage(window, WM_USER, 0, 0);
  PostMessage(window, WM_USER + 1, 0, 0);
  MSG message;
  // Only the earlier send has been recorded after this look; the row for the post appears with the
  // removing call below.
  PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(SeenFor(window).size(), 1u) << "a look without removing is not seen";
  PeekMessage(&message, nullptr, 0, 0, PM_REMOVE);
  DispatchMessage(&message);  // dispatching a posted message is no send
  auto seen = SeenFor(window);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].hook, WH_CALLWNDPROC);
  EXPECT_NE(seen[0].hookWParam, 0u) << "sent by the thread itself";
  EXPECT_EQ(seen[1].hook, WH_GETMESSAGE);
  UnhookWindowsHookEx(call);
  UnhookWindowsHookEx(get);
  DestroyWindow(window);
}

TEST_F(Hooks, ChainRunsNewestFirstEvenWithAStaleHandle) {
  HWND window = MakeRecorder();
  // Installing twice and keeping only the newest handle: both procedures pass that handle on.
  HHOOK older = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, nullptr, GetCurrentThreadId());
  HHOOK newer = SetWindowsHookEx(WH_CALLWNDPROC, CallHook, nullptr, GetCurrentThreadId());
  // The older hook now passes on the handle of the newer one. Following that handle literally
  // would lead back to the start of the chain for ever; one send must give exactly two rows.
  g_passOn = newer;
  SendMessage(window, WM_USER, 0, 0);
  EXPECT_EQ(SeenFor(window).size(), 2u) << "each hook once, no endless chain";
  UnhookWindowsHookEx(newer);
  // g_passOn now names a removed hook. The older hook still runs once, which takes the count from
  // 2 to 3.
  SendMessage(window, WM_USER, 0, 0);
  EXPECT_EQ(SeenFor(window).size(), 3u);
  UnhookWindowsHookEx(older);
  g_passOn = nullptr;
  DestroyWindow(window);
}

TEST_F(Hooks, RefusedRequests) {
  struct Case {
    int type;
    HOOKPROC procedure;
    DWORD threadId;
    DWORD error;
  };
  // Each row spoils one argument: the thread id in the first two, then the hook type, then the
  // procedure.
  const Case cases[] = {
      {WH_GETMESSAGE, MessageHook, 0, ERROR_INVALID_PARAMETER},      // global hooks
      {WH_GETMESSAGE, MessageHook, 0x7FFFFFF0, ERROR_INVALID_PARAMETER},  // no such thread
      {2, MessageHook, GetCurrentThreadId(), ERROR_INVALID_HOOK_FILTER},
      {WH_CALLWNDPROC, nullptr, GetCurrentThreadId(), ERROR_INVALID_FILTER_PROC},
  };
  for (const Case& c : cases) {
    // Cleared for each row, since the first two expect the same error and a leftover value would
    // hide a missing one.
    SetLastError(0);
    EXPECT_EQ(SetWindowsHookEx(c.type, c.procedure, nullptr, c.threadId), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(Hooks, GoWithTheirThread) {
  HHOOK hook = nullptr;
  {
    // The hook is installed by the shell's thread on itself. Leaving the block ends that thread,
    // and the handle that outlives it must no longer be accepted.
    LoopThread shell([&] { hook = SetWindowsHookEx(WH_GETMESSAGE, MessageHook, nullptr, GetCurrentThreadId()); });
    ASSERT_NE(hook, nullptr);
  }
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

}  // namespace
