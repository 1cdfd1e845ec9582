// A small main window on the test's thread with the desktop handlers behind it, a running
// shell and the hook library: what the program's main window does, without its engine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/desktop_input.h"
#include "app/hook_watchdog.h"
#include "app/messages.h"
#include "settings/settings.h"
#include "app/shell_events.h"
#include "app/tray_commands.h"
#include "app/tray_icon.h"
#include "hooklib/zindel.h"
#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/user/queue_integration.h"
#include "tests/app_desktop/recording_port.h"

namespace desk_test {

// Gives a test a real window on its own thread whose messages reach the desktop handlers, with a
// RecordingPort in the engine's place. DesktopWindowTest starts the shell and creates a
// TestMainWindow, whose window procedure finds the object through g_window and hands the messages
// it knows to the tray, command, watchdog or input handler. A test posts messages and runs them
// with PumpUntil. TimeScale changes the time scale for one scope and then puts the previous one
// back.
struct TimeScale {
  explicit TimeScale(double scale) : previous(GetTimeScale()) { SetTimeScale(scale); }
  ~TimeScale() { SetTimeScale(previous); }
  double previous;
};

class TestMainWindow;
// The window procedure has no other way to its object, so one TestMainWindow may exist at a time.
inline TestMainWindow* g_window = nullptr;

// The handlers, as the main window's table would call them.
class TestMainWindow {
 public:
  TestMainWindow(RecordingPort& port, CSettings& settings) : port_(port), settings_(settings) {
    static bool registered = [] {
      WNDCLASS windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.lpszClassName = "DesktopTestMain";
      return RegisterClass(&windowClass) != 0;
    }();
    (void)registered;
    // Set before CreateWindowEx, which already sends messages to Procedure; commands is still
    // empty then, so those messages go to DefWindowProc.
    g_window = this;
    handle = CreateWindowEx(0, "DesktopTestMain", "Vellora", 0, -100, -100, 1, 1, nullptr, nullptr, nullptr, nullptr);
    tray = std::make_unique<CTrayIcon>(handle);
    commands = std::make_unique<CTrayCommands>(port_, handle);
    watchdog = std::make_unique<CHookWatchdog>(handle);
    input = std::make_unique<CDesktopInput>(port_, settings_, [this] { commands->OnOptions(); });
  }
  ~TestMainWindow() {
    // The window goes while the handlers still exist and g_window is set, since DestroyWindow
    // sends messages through Procedure. The members are released after this body.
    if (IsWindow(handle)) DestroyWindow(handle);
    g_window = nullptr;
  }

  HWND handle = nullptr;
  bool closed = false;
  std::unique_ptr<CTrayIcon> tray;
  std::unique_ptr<CTrayCommands> commands;
  std::unique_ptr<CHookWatchdog> watchdog;
  std::unique_ptr<CDesktopInput> input;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TestMainWindow* self = g_window;
    if (!self || !self->commands) return DefWindowProc(window, message, wParam, lParam);
    if (message == kTrayCallbackMessage) {
      self->tray->OnNotify(wParam, lParam, [self] { self->commands->OnOptions(); });
      return 0;
    }
    if (message == WM_COMMAND) {
      switch (LOWORD(wParam)) {
        case kMenuOptions:
          self->commands->OnOptions();
          break;
        case kMenuHelp:
          self->commands->OnHelp();
          break;
        case kMenuQuit:
          self->commands->OnQuit();
          break;
      }
      return 0;
    }
    if (message == kCloseRequestMessage) {
      self->commands->OnCloseRequest();
      return 0;
    }
    if (message == WM_CLOSE) {
      // Only noted, not passed to DefWindowProc, which would destroy the window; tests go on using
      // the handle after a close.
      self->closed = true;
      return 0;
    }
    if (message == WM_TIMER) {
      self->watchdog->OnTimer(wParam, 0);
      return 0;
    }
    // Registered message numbers are known only at run time, so they cannot be case labels. These
    // messages also go on to DefWindowProc.
    if (message == g_msgQuorrelTest) self->watchdog->OnEcho();
    if (message == g_msgQuorrelMenu) self->input->OnMenu(wParam);
    if (message == g_msgQuorrelWheel) self->input->OnWheel(wParam, lParam);
    if (message == RegisterWindowMessage("TaskbarCreated")) OnTaskbarCreated(window, *self->tray);
    return DefWindowProc(window, message, wParam, lParam);
  }

  RecordingPort& port_;
  CSettings& settings_;
};

// Runs this thread's messages until `done` (at most about `rounds` * 5 ms).
inline bool PumpUntil(const std::function<bool()>& done, int rounds = 600) {
  for (int round = 0; round < rounds; ++round) {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    if (done()) return true;
    Sleep(5);
  }
  return false;
}

class DesktopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterQuorrelMessages();
    ASSERT_TRUE(platform::shell::StartShell());
    window = std::make_unique<TestMainWindow>(port, settings);
  }
  void TearDown() override {
    GetDog(nullptr, nullptr);
    window.reset();
    platform::shell::StopShell();
    platform::shell::ClearShownMenus();
    // The queue belongs to the thread and outlives the test; what is left in it would reach the
    // next test's pump.
    platform::user::DiscardPendingMessages();
  }
  RecordingPort port;
  CSettings settings;
  std::unique_ptr<TestMainWindow> window;
};

}  // namespace desk_test
