// SetSysColors tells every top-level window, on every thread, without waiting for them.
#include <gtest/gtest.h>

#include "platform/user/queue_integration.h"
#include "platform/user/system_params.h"
#include "platform/virtual/virtual_desktop.h"
#include "tests/platform_user/user_test_support.h"

namespace {

using namespace user_test;

// The second thread parks on an event instead of its message loop, so its windows exist but can't
// process anything while the colour is being set. The test then checks three moments in turn: the
// new colour and the local window straight after the call, the remote window once its thread
// pumps, and the child not at all.
TEST(SysColors, EveryTopLevelWindowIsToldWithoutWaiting) {
  Recorder::Instance().Clear();
  HWND local = MakeRecorder();
  HWND remote = nullptr, child = nullptr;
  DWORD otherId = 0;
  HANDLE made = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The other thread is busy until this thread lets it go: a SetSysColors that waited for it
  // would never return.
  std::thread other([&] {
    remote = MakeRecorder();
    child = MakeRecorder("", remote, WS_CHILD);
    otherId = GetCurrentThreadId();
    SetEvent(made);
    WaitForSingleObject(release, INFINITE);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0) > 0) DispatchMessage(&message);
    DestroyWindow(remote);
  });
  // The other thread fills in remote, child and otherId before it signals, so they may be read
  // here only after this wait.
  WaitForSingleObject(made, INFINITE);

  COLORREF key = RGB(0, 36, 24);
  int element = COLOR_BACKGROUND;
  EXPECT_TRUE(SetSysColors(1, &element, &key));
  EXPECT_EQ(GetSysColor(COLOR_BACKGROUND), key);
  // Nothing has pumped messages since the call, so this record can only come from a direct
  // delivery inside SetSysColors.
  EXPECT_EQ(Recorder::Instance().Of(local, WM_SYSCOLORCHANGE).size(), 1u) << "own thread: before returning";
  SetEvent(release);
  ASSERT_TRUE(PumpUntil([&] { return Recorder::Instance().Of(remote, WM_SYSCOLORCHANGE).size() == 1; }));
  auto received = Recorder::Instance().Of(remote, WM_SYSCOLORCHANGE);
  EXPECT_EQ(received[0].threadId, otherId);
  EXPECT_TRUE(Recorder::Instance().Of(child, WM_SYSCOLORCHANGE).empty()) << "children are not told";

  // WM_QUIT makes GetMessage return 0, and the thread then destroys its own window, which no other
  // thread may do. Joining comes before the handles are closed, because the thread waits on one of
  // them.
  PostThreadMessage(otherId, WM_QUIT, 0, 0);
  other.join();
  DestroyWindow(local);
  CloseHandle(made);
  CloseHandle(release);
  platform::desktop::ResetDesktopState();
}

}  // namespace
