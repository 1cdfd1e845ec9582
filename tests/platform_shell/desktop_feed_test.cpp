// What the desktop backend hears reaches the shell's windows as the hooks of the shell thread
// see it: input over the bare desktop through the icon view's queue, activation and the work
// area sent to Progman.
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/user/queue_integration.h"
#include "platform/virtual/virtual_desktop.h"

namespace {

using platform::desktop::DesktopInput;

// Holds copies of the message's fields, because the structure a hook is handed need not outlive
// the call.
struct Seen {
  std::string hook;  // "queue" (taken from the queue) or "sent"
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The hooks run on the shell's thread while the test reads and clears the list on its own.
std::mutex g_lock;
std::vector<Seen> g_seen;  // guarded by g_lock

// For WH_GETMESSAGE, lParam points to the MSG being taken from the queue. The inner scope releases
// the lock before the next hook is called.
LRESULT QueueHook(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  {
    std::lock_guard guard(g_lock);
    g_seen.push_back({"queue", message->hwnd, message->message, message->wParam, message->lParam});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Sent messages bypass the queue, so QueueHook would miss them; here lParam points to a CWPSTRUCT
// instead.
LRESULT SentHook(int code, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  {
    std::lock_guard guard(g_lock);
    g_seen.push_back({"sent", call->hwnd, call->message, call->wParam, call->lParam});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Looks for the first record of the message for about two seconds (400 rounds of 5 ms) and returns
// a copy. The lock is free during the sleep, so that the hooks can add to the list.
std::optional<Seen> WaitForSeen(UINT message) {
  for (int round = 0; round < 400; ++round) {
    {
      std::lock_guard guard(g_lock);
      for (const Seen& seen : g_seen) {
        if (seen.message == message) return seen;
      }
    }
    Sleep(5);
  }
  return std::nullopt;
}

TEST(DesktopFeed, TheBackendsInputAndChangesReachTheShellsWindows) {
  auto desktop = platform::virtual_desktop::TheVirtualDesktop();
  ASSERT_TRUE(desktop);
  ASSERT_TRUE(platform::shell::StartShell());
  // The window handles and the thread id exist only once the shell runs, so they are fetched after
  // StartShell.
  const HWND iconView = platform::shell::IconViewWindow();
  const HWND progman = FindWindow("Progman", "Program Manager");
  HHOOK queue = SetWindowsHookEx(WH_GETMESSAGE, QueueHook, nullptr, platform::shell::ShellThreadId());
  HHOOK sent = SetWindowsHookEx(WH_CALLWNDPROC, SentHook, nullptr, platform::shell::ShellThreadId());
  ASSERT_TRUE(queue && sent);

  struct Case {
    const char* what;
    DesktopInput input;
    std::string hook;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  auto input = [](DesktopInput::Kind kind, POINT at, int wheel, UINT key) {
    DesktopInput made;
    made.kind = kind;
    made.at = at;
    made.wheelDelta = wheel;
    made.key = key;
    return made;
  };
  // Positions are packed with y in the high word: (1023, 5) gives 0x000503FF. The wheel distance
  // sits in the high word of wParam as 16 bits, so -120 becomes 0xFF880000 and 120 becomes
  // 0x00780000. The 1 with Page Down is the repeat count. Input goes to the icon view by way of
  // the queue, activation is sent straight to Progman.
  const Case cases[] = {
      {"motion", input(DesktopInput::Kind::PointerMove, {1023, 5}, 0, 0), "queue", iconView, WM_MOUSEMOVE, 0, 0x000503FF},
      {"a notch towards the user", input(DesktopInput::Kind::Wheel, {2, 3}, -120, 0), "queue", iconView, WM_MOUSEWHEEL,
       0xFF880000, 0x00030002},
      {"a notch away", input(DesktopInput::Kind::Wheel, {0, 0}, 120, 0), "queue", iconView, WM_MOUSEWHEEL, 0x00780000, 0},
      {"Page Down", input(DesktopInput::Kind::KeyDown, {0, 0}, 0, VK_NEXT), "queue", iconView, WM_KEYDOWN, VK_NEXT, 1},
      {"another window active", input(DesktopInput::Kind::Deactivated, {0, 0}, 0, 0), "sent", progman, WM_ACTIVATE,
       WA_INACTIVE, 0},
      {"the desktop active", input(DesktopInput::Kind::Activated, {0, 0}, 0, 0), "sent", progman, WM_ACTIVATE,
       WA_ACTIVE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard guard(g_lock);
      // Needed because WM_MOUSEWHEEL and WM_ACTIVATE each occur in two cases: WaitForSeen returns
      // the first match, which would be the earlier case's record.
      g_seen.clear();
    }
    desktop->InjectInput(c.input);
    const std::optional<Seen> seen = WaitForSeen(c.message);
    // Stops the test on a timeout, since the checks below dereference the optional.
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->hook, c.hook);
    EXPECT_EQ(seen->window, c.window);
    EXPECT_EQ(seen->wParam, c.wParam);
    EXPECT_EQ(seen->lParam, c.lParam);
  }

  // A new work area: its size, sent to Progman.
  {
    std::lock_guard guard(g_lock);
    g_seen.clear();
  }
  // The size is that of the rectangle, not its corner: 1024 wide and 768 - 28 = 740 high, with the
  // height in the high word.
  platform::desktop::SetWorkArea(RECT{0, 28, 1024, 768});
  const std::optional<Seen> size = WaitForSeen(WM_SIZE);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->hook, "sent");
  EXPECT_EQ(size->window, progman);
  EXPECT_EQ(size->lParam, static_cast<LPARAM>((740 << 16) | 1024));
  platform::desktop::SetWorkArea(std::nullopt);

  // Both hooks are removed while the thread they watch is still running.
  UnhookWindowsHookEx(queue);
  UnhookWindowsHookEx(sent);
  platform::shell::StopShell();
  // With the shell gone, input goes nowhere (and nothing breaks).
  desktop->InjectInput(input(DesktopInput::Kind::Wheel, {0, 0}, -120, 0));
  platform::user::DiscardPendingMessages();
}

}  // namespace
