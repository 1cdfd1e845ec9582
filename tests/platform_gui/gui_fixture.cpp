/*
 * Brings up the X session, the chosen desktop and the toolkit once around the whole test run, and
 * gives the tests a window through which they act inside a running message loop. A test stores a
 * script, posts WM_APP and enters a modal run; the window procedure then runs the script from
 * within that loop, while a timer can run the give-up action instead. The script and give-up slots
 * are shared globals, emptied before they are called and again after each test.
 */
#include "tests/platform_gui/gui_fixture.h"

#include <cstdlib>

#include "platform/desktop/desktop_backend.h"
#include "platform/process/desktop_choice.h"
#include "platform/gui/gui_desktop.h"
#include "platform/user/data_exchange.h"
#include "platform/user/queue_integration.h"
#include "platform/x11/x11_desktop.h"
#include "res/program_resources.h"
#include "tests/platform_gui/x_session.h"
#include "tests/support/test_platform.h"

namespace gui_test {
namespace {

// Empty means the environment came up; any text makes each GuiTest skip with it.
std::string g_skipReason;

class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!StartXSession(g_skipReason)) return;
    unsetenv("VELLORA_DESKTOP");  // the display decides
    desktop_ = platform::process::MakeChosenDesktop();
    tests::RunPlatformOn(desktop_);
    res::RegisterProgramResources();
    platform::user::SetApplicationTitle("Vellora");
    if (!platform::gui::StartGuiDesktop()) g_skipReason = "the toolkit did not start";
  }
  void TearDown() override {
    platform::gui::StopGuiDesktop();
    // The X11 desktop chosen for the display keeps a connection and an event thread: let them go
    // before the server does, or the toolkit's I/O error handler ends the program.
    // The transition page's demo holds it too, so it is closed, not only let go.
    setenv("VELLORA_DESKTOP", "virtual", 1);
    if (desktop_) tests::RunPlatformOn(nullptr);
    // The cast gives null for another kind of desktop, and also when SetUp returned before
    // choosing one.
    if (auto x11 = std::dynamic_pointer_cast<platform::x11::X11Desktop>(desktop_)) x11->Close();
    desktop_.reset();
    StopXSession();
  }

 private:
  std::shared_ptr<platform::desktop::DesktopBackend> desktop_;
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XEnvironment());

std::function<void()> g_scriptAction;                  // the test thread's only
std::vector<std::pair<WPARAM, LPARAM>> g_trayNotices;  // the test thread's only
std::function<void()> g_giveUp;                        // the test thread's only
constexpr UINT_PTR kGiveUpTimer = 7;

LRESULT TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_scriptAction) {
    // Emptied before the call because the script may pump messages itself: a second WM_APP
    // arriving meanwhile must not start it again.
    auto action = std::move(g_scriptAction);
    g_scriptAction = nullptr;
    action();
    return 0;
  }
  if (message == kTrayNotify) g_trayNotices.emplace_back(wParam, lParam);
  if (message == WM_TIMER && wParam == kGiveUpTimer && g_giveUp) {
    // A timer repeats until killed, and giving up is meant to happen once.
    KillTimer(window, kGiveUpTimer);
    auto giveUp = std::move(g_giveUp);
    g_giveUp = nullptr;
    giveUp();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

HWND MakeTestWindow() {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = TestWindowProcedure;
  windowClass.lpszClassName = "GuiTestWindow";
  RegisterClass(&windowClass);
  return CreateWindowEx(0, "GuiTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

void SetScriptAction(std::function<void()> action) { g_scriptAction = std::move(action); }

const std::vector<std::pair<WPARAM, LPARAM>>& TrayNotices() { return g_trayNotices; }

void GiveUpAfter(HWND window, std::function<void()> giveUp, UINT milliseconds) {
  g_giveUp = std::move(giveUp);
  SetTimer(window, kGiveUpTimer, milliseconds, nullptr);
}

// Counts pumped slices of 50 ms, not clock time, so time spent in `done` comes on top. With 120 ms
// it checks, pumps three times and checks a fourth time; with 0 it checks just once.
bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (done()) return true;
    platform::gui::PumpEvents(50);
  }
  return done();
}

POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

void ClickControl(HWND dialog, int id, int xFromLeft) {
  RECT place{};
  ASSERT_TRUE(platform::gui::ViewScreenRect(GetDlgItem(dialog, id), &place)) << "control " << id;
  const POINT middle = Middle(place);
  // An offset of 0 is the left edge itself; a negative one selects the middle.
  ClickAt(xFromLeft >= 0 ? place.left + xFromLeft : middle.x, middle.y);
  platform::gui::PumpEvents(300);
}

void GuiTest::SetUp() {
  if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
}

// Scripts often capture a test's locals by reference, so neither they nor a message still queued
// may reach the next test.
void GuiTest::TearDown() {
  g_giveUp = nullptr;
  g_scriptAction = nullptr;
  platform::user::DiscardPendingMessages();
}

}  // namespace gui_test
