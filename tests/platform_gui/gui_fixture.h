// What the GUI tests share: the X session and the toolkit, started once for the program (the
// tests skip when either is missing), a test window whose WM_APP runs a script inside whatever
// platform loop runs then, a give-up timer for modal runs, and the hand that clicks widgets.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "options/options_host.h"
#include "platform/wintypes.h"

namespace gui_test {

constexpr UINT kTrayNotify = 1225;

// A window of the test thread: WM_APP runs the action set with SetScriptAction (once), and
// kTrayNotify messages are recorded.
HWND MakeTestWindow();
void SetScriptAction(std::function<void()> action);
const std::vector<std::pair<WPARAM, LPARAM>>& TrayNotices();
// A modal run that the real input should end is ended by `giveUp` after `milliseconds` (15 s
// unless told) instead, so a failing test never waits for ever.
void GiveUpAfter(HWND window, std::function<void()> giveUp, UINT milliseconds = 15000);

// Runs the toolkit until `done` holds, at most `milliseconds`.
bool PumpUntil(const std::function<bool()>& done, int milliseconds);
POINT Middle(const RECT& rect);
// A real click on a control's widget (in its middle, or `xFromLeft` pixels from its left).
void ClickControl(HWND dialog, int id, int xFromLeft = -1);

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The show as the options sheet sees it.
class ShowHost : public COptionsHost {
 public:
  HWND MainWindow() const override { return window; }
  bool AutoMoveRunning() const override { return true; }
  void ResumeAutoMoveOnce() override {}
  void ScanFolder(const char*) override {}
  std::atomic<bool>& OptionsOpen() override { return open; }
  void AbortHeavyTransition() override {}
  HWND window = nullptr;
  std::atomic<bool> open{false};
};

}  // namespace gui_test
