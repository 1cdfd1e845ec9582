// The desktop windows as the program finds them, the HTML desktop finder and the second
// watched window.
#include "app/desktop_windows.h"

#include <gtest/gtest.h>

#include "app/desktop_input.h"
#include "settings/settings.h"
#include "app/shell_events.h"
#include "hooklib/dog_data.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "tests/app_desktop/recording_port.h"

namespace {

// Checks the desktop window lookups and the second watched window against a shell that each test
// starts and stops. The lookup tests compare handles with the windows known to exist, while the
// finder and message tests read their result from secondWindow in the shared zindel::Dog() record.
// That record outlives a single test, so a test that relies on it first writes a known value with
// SetCat.
class DesktopWindows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::shell::StartShell()); }
  void TearDown() override {
    EndHtmlDesktopFinders();  // the desktop session joins its finders when it ends; so does each test
    platform::shell::StopShell();
  }
};

TEST_F(DesktopWindows, TheIconViewAndNoHtmlView) {
  EXPECT_EQ(FindDesktopIconView(), platform::shell::IconViewWindow());
  EXPECT_EQ(FindDesktopHtmlView(), nullptr);
  EXPECT_FALSE(DesktopShowsHtml());
  bool created = true;
  EXPECT_FALSE(ActiveDesktopOn(&created));
  EXPECT_FALSE(created);
  platform::shell::StopShell();
  EXPECT_EQ(FindDesktopIconView(), nullptr) << "empty as soon as one step finds nothing";
}

TEST_F(DesktopWindows, TheFinderWatchesTheHtmlWindowOnceItAppears) {
  // The static runs the registration once per process, since a second RegisterClass with the same
  // name would fail.
  static bool registered = [] {
    WNDCLASS html{};
    html.lpfnWndProc = DefWindowProc;
    html.lpszClassName = "Internet Explorer_Server";
    return RegisterClass(&html) != 0;
  }();
  (void)registered;
  // NO_WINDOW reads back from secondWindow as 0xFFFFFFFE, the value expected until the finder
  // succeeds.
  SetCat(NO_WINDOW);
  StartHtmlDesktopFinder();
  Sleep(300);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0xFFFFFFFEu) << "nothing found yet";
  HWND defView = GetParent(FindDesktopIconView());
  HWND htmlView = CreateWindowEx(0, "Internet Explorer_Server", "", WS_CHILD, 0, 0, 10, 10, defView, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(htmlView, nullptr);
  EXPECT_EQ(FindDesktopHtmlView(), htmlView);
  // Polls at most 200 times 10 ms, about two seconds, and stops early on a match; the check after
  // the loop decides.
  for (int i = 0; i < 200 && zindel::Dog().secondWindow.load() != zindel::AsValue(htmlView); ++i) Sleep(10);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), zindel::AsValue(htmlView));
  DestroyWindow(htmlView);
  SetCat(NO_WINDOW);
}

TEST_F(DesktopWindows, ShellStateAndDesktroyMessages) {
  // 0x4242 serves as a marker: a reset to NO_WINDOW would overwrite it and show up in the checks.
  SetCat(reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x4242)));
  OnShellSettingChange("shellstate");  // no HTML desktop: nothing starts, nothing resets
  OnShellSettingChange(nullptr);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0x4242u);
  desk_test::RecordingPort port;
  CSettings settings;
  CDesktopInput input(port, settings, {});
  input.OnDesktroy(1);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0x4242u) << "only wParam 0 counts";
  input.OnDesktroy(0);
  EXPECT_EQ(zindel::Dog().secondWindow.load(), 0xFFFFFFFEu);
}

}  // namespace
