// The hook watchdog (timers 1 and 2) and a restarted shell.
#include <gtest/gtest.h>

#include "app/desktop_windows.h"
#include "hooklib/dog_data.h"
#include "tests/app_desktop/main_window_fixture.h"

namespace {

using namespace desk_test;

// Checks how the watchdog tells living hooks from dead ones on the desktop's icon view. A test
// message posted to that view comes back as a counted echo only if hooks answer there, and
// messages must be pumped for it to arrive. The hook timer then either stops itself and zeroes the
// count, or installs the hooks again. Most tests call OnTimer() directly, so each step happens at
// a known point.
class Watchdog : public DesktopWindowTest {};

TEST_F(Watchdog, AnEchoStopsTheTimerThatFired) {
  InstallHooksOnIconView(window->handle);
  PostMessage(FindDesktopIconView(), g_msgQuorrelTest, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return window->watchdog->EchoCount() == 1; }));
  // Nothing is pumped before the direct OnTimer() call, so this timer can't fire by itself; it is
  // there so that KillTimer() can find it gone.
  SetTimer(window->handle, kHookTimer, 20, nullptr);
  window->watchdog->OnTimer(kHookTimer, 0);
  EXPECT_EQ(window->watchdog->EchoCount(), 0);
  EXPECT_FALSE(KillTimer(window->handle, kHookTimer)) << "the timer was stopped";
}

TEST_F(Watchdog, HooksThatStoppedAnsweringAreInstalledAgain) {
  InstallHooksOnIconView(window->handle);
  // The shell restarts without telling anybody: the old hooks went with its thread.
  platform::shell::StopShell();
  ASSERT_TRUE(platform::shell::StartShell());
  PostMessage(FindDesktopIconView(), g_msgQuorrelTest, 0, 0);
  // A condition that is never met keeps the pump going for its whole time, so a late echo would
  // still be counted.
  PumpUntil([] { return false; }, 40);
  ASSERT_EQ(window->watchdog->EchoCount(), 0) << "nobody answers";

  SetTimer(window->handle, kHookTimer, 2000, nullptr);
  window->watchdog->OnTimer(kHookTimer, 0);
  EXPECT_EQ(zindel::Dog().firstWindow.load(), zindel::AsValue(FindDesktopIconView()));
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0xFFFFFFFEu) << "no HTML desktop";
  ASSERT_TRUE(PumpUntil([&] { return window->watchdog->EchoCount() == 1; })) << "the new hooks echo";
  window->watchdog->OnTimer(kHookTimer, 0);
  EXPECT_FALSE(KillTimer(window->handle, kHookTimer)) << "the first check with an echo stops it";
}

TEST_F(Watchdog, TimerTwoFinishesHidingTheWindow) {
  SetWindowLong(window->handle, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  ShowWindow(window->handle, SW_SHOWNORMAL);
  SetTimer(window->handle, kHideTimer, 1000, nullptr);
  window->watchdog->OnEcho();
  // The second argument becomes the window's extended style: 0x100 replaces WS_EX_TOOLWINDOW and
  // is not added to it.
  window->watchdog->OnTimer(kHideTimer, 0x100);
  EXPECT_EQ(GetWindowLong(window->handle, GWL_EXSTYLE), 0x100);
  RECT place{};
  GetWindowRect(window->handle, &place);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(place.right, 1);
  EXPECT_EQ(place.bottom, 1);
  EXPECT_FALSE(IsWindowVisible(window->handle));
  EXPECT_FALSE(KillTimer(window->handle, kHideTimer));
  EXPECT_EQ(window->watchdog->EchoCount(), 0);
}

TEST_F(Watchdog, AShellRestartBringsBackHooksTrayIconAndEcho) {
  ASSERT_TRUE(window->tray->Add());
  InstallHooksOnIconView(window->handle);
  TimeScale fast(0.05);
  ASSERT_TRUE(platform::shell::RestartShell());
  ASSERT_TRUE(PumpUntil([&] { return platform::shell::TrayIcons().size() == 1; })) << "the icon again";
  EXPECT_EQ(platform::shell::TrayIcons()[0].uID, 100u);
  ASSERT_TRUE(PumpUntil([&] { return window->watchdog->EchoCount() >= 1; })) << "the echo to itself";
  // The new hooks report the new icon view's wheel.
  port.state = ShowState::Idle;
  // The high word 0xFF88 is -120 as a signed 16-bit number, one notch down. Setting Idle first
  // ties the change of state to this message.
  PostMessage(FindDesktopIconView(), WM_MOUSEWHEEL, 0xFF880000, 0);
  ASSERT_TRUE(PumpUntil([&] { return port.state == ShowState::Changing; }));
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0xFFFFFFFEu);
  EXPECT_TRUE(KillTimer(window->handle, kHideTimer)) << "timer 2 runs again";
}

}  // namespace
