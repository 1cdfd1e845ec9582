// The GUI realisation on an X server of its own with a tray: the tray icon embedded and its
// menu, the options sheet as real widgets that a real click drives, and the disable question.
// Screenshots of each page land in the build folder's tests/screenshots.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "settings/settings.h"
#include "options/main_options.h"
#include "platform/gui/gui_desktop.h"
#include "platform/desktop/desktop_backend.h"
#include "platform/kernel/kernel.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"
#include "platform/user/data_exchange.h"
#include "platform/user/queue_integration.h"
#include "platform/user/window_pixels.h"
#include "platform/x11/x11_desktop.h"
#include "res/program_resources.h"
#include "tests/app_settings/stored_values.h"
#include "tests/platform_gui/x_session.h"

namespace gui_test {
namespace {

std::string g_skipReason;

class XEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!StartXSession(g_skipReason)) return;
    unsetenv("VELLORA_DESKTOP");  // the display decides
    res::RegisterProgramResources();
    platform::user::SetApplicationTitle("Vellora");
    if (!platform::gui::StartGuiDesktop()) g_skipReason = "the toolkit did not start";
  }
  void TearDown() override {
    platform::gui::StopGuiDesktop();
    // The X11 desktop chosen at start talks to this server from its own thread: it closes
    // before the server ends, or that thread meets a lost connection and the toolkit's
    // handler ends the process.
    if (auto x11 = std::dynamic_pointer_cast<platform::x11::X11Desktop>(platform::desktop::CurrentBackend())) {
      x11->Close();
    }
    StopXSession();
  }
};

[[maybe_unused]] auto* const g_environment = ::testing::AddGlobalTestEnvironment(new XEnvironment());

std::function<void()> g_scriptAction;  // the test thread's only
constexpr UINT kTrayNotify = 1225;
std::vector<std::pair<WPARAM, LPARAM>> g_trayNotices;  // the test thread's only
std::function<void()> g_giveUp;                       // the test thread's only
constexpr UINT_PTR kGiveUpTimer = 7;

LRESULT TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP && g_scriptAction) {
    auto action = std::move(g_scriptAction);
    g_scriptAction = nullptr;
    action();
    return 0;
  }
  if (message == kTrayNotify) g_trayNotices.emplace_back(wParam, lParam);
  if (message == WM_TIMER && wParam == kGiveUpTimer && g_giveUp) {
    KillTimer(window, kGiveUpTimer);
    auto giveUp = std::move(g_giveUp);
    g_giveUp = nullptr;
    giveUp();
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeTestWindow() {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = TestWindowProcedure;
  windowClass.lpszClassName = "GuiTestWindow";
  RegisterClass(&windowClass);
  return CreateWindowEx(0, "GuiTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A modal run that the real input should end is ended by `giveUp` after 15 s instead, so a
// failing test never waits for ever.
void GiveUpAfter(HWND window, std::function<void()> giveUp) {
  g_giveUp = std::move(giveUp);
  SetTimer(window, kGiveUpTimer, 15000, nullptr);
}

// Runs the toolkit until `done` holds, at most `milliseconds`.
bool PumpUntil(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 50) {
    if (done()) return true;
    platform::gui::PumpEvents(50);
  }
  return done();
}

POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

void ClickControl(HWND dialog, int id, int xFromLeft = -1) {
  RECT place{};
  ASSERT_TRUE(platform::gui::ViewScreenRect(GetDlgItem(dialog, id), &place)) << "control " << id;
  const POINT middle = Middle(place);
  ClickAt(xFromLeft >= 0 ? place.left + xFromLeft : middle.x, middle.y);
  platform::gui::PumpEvents(300);
}

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
  }
  void TearDown() override {
    g_giveUp = nullptr;
    platform::user::DiscardPendingMessages();
  }
};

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

TEST_F(GuiTest, TrayIconIsEmbeddedAndItsMenuShowsTheThreeItemsWithOptionsBold) {
  HWND owner = MakeTestWindow();
  ASSERT_TRUE(platform::gui::ShowTrayIcon(owner, 100, kTrayNotify, res::kProgramIcon, "Vellora"));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(PumpUntil([&] { return EmbeddedTrayIcons(&x, &y, &width, &height) == 1 && width > 0; }, 5000))
      << "the tray embeds the icon";
  Screenshot("tray-icon");

  ClickAt(x + width / 2, y + height / 2, 3);
  ASSERT_TRUE(PumpUntil([&] { return !g_trayNotices.empty(); }, 5000)) << "the click reaches the owner";
  EXPECT_EQ(g_trayNotices.front(), (std::pair<WPARAM, LPARAM>{100, WM_RBUTTONUP}));

  // While the menu is open: a screenshot, then the keyboard picks its first item.
  std::thread chooser([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Screenshot("tray-menu");
    PressKey("Down");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PressKey("Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    PressKey("Escape");  // should the menu still be open, the test fails instead of waiting
  });
  const UINT chosen = platform::gui::PresentPopupMenu(
      {{32771, "&Options", true}, {0, "", false}, {32772, "&Help", false}, {0, "", false}, {32774, "&Quit", false}});
  chooser.join();
  EXPECT_EQ(chosen, 32771u);
  EXPECT_EQ(platform::gui::LastMenuMarkup(), (std::vector<std::string>{"<b>_Options</b>", "_Help", "_Quit"}));
  EXPECT_TRUE(platform::gui::RemoveTrayIcon(owner, 100));
  DestroyWindow(owner);
}

TEST_F(GuiTest, SheetOpensWithThreeTabsAndARealClickOnApplyStores) {
  CSettings settings;
  std::strcpy(settings.folder, "/home/user/Pictures");
  settings.interval = 15;
  settings.intervalUnit = 1;
  settings.transitionCount = 3;
  settings.transitionList[0] = 1;
  settings.transitionList[1] = 5;
  settings.transitionList[2] = 36;
  ShowHost host;
  host.window = MakeTestWindow();
  StoreDword("Options", 99);
  g_scriptAction = [&] {
    CMainOptions* sheet = TheOpenOptionsSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewShown(sheet->Handle()); }, 5000));
    HWND tabs = GetDlgItem(sheet->Handle(), res::kSheetTabs);
    EXPECT_EQ(platform::gui::ViewTabTitles(tabs), (std::vector<std::string>{"Options", "Transition", "About"}));
    EXPECT_EQ(platform::gui::ViewSelectedTab(tabs), 0);
    platform::gui::PumpEvents(500);
    Screenshot("options-general");

    HWND general = sheet->Tabs().Page(0)->Handle();
    ClickControl(general, res::kAlwaysActiveBox, 6);
    EXPECT_TRUE(PumpUntil([&] { return SendDlgItemMessage(general, res::kAlwaysActiveBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000));
    ClickControl(sheet->Handle(), res::kSheetApply);
    EXPECT_TRUE(PumpUntil([&] { return NamedMutexExists("T1dd_AActive"); }, 3000));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet->Handle(), res::kSheetApply)));

    platform::user::ClickTab(sheet->Handle(), res::kSheetTabs, 1);
    EXPECT_TRUE(PumpUntil([&] { return platform::gui::ViewSelectedTab(tabs) == 1; }, 2000));
    // The demo's area shows a picture handed to its window: a red-green ramp over blue.
    HWND demo = sheet->TransitionPage().DemoWindow();
    std::vector<std::uint32_t> ramp(200 * 150);
    for (int y = 0; y < 150; ++y) {
      for (int x = 0; x < 200; ++x) ramp[y * 200 + x] = (x * 255 / 199) << 16 | (y * 255 / 149) << 8 | 0x80;
    }
    ASSERT_TRUE(platform::user::SetWindowPixels(demo, 200, 150, ramp));
    platform::gui::PumpEvents(300);
    RECT demoPlace{};
    RECT pagePlace{};
    ASSERT_TRUE(platform::gui::ViewScreenRect(demo, &demoPlace));
    ASSERT_TRUE(platform::gui::ViewScreenRect(sheet->Tabs().Page(1)->Handle(), &pagePlace));
    EXPECT_EQ(demoPlace.left - pagePlace.left, 203);
    EXPECT_EQ(demoPlace.top - pagePlace.top, 14);
    EXPECT_EQ(demoPlace.right - demoPlace.left, 200);
    EXPECT_EQ(demoPlace.bottom - demoPlace.top, 150);
    Screenshot("options-transition");
    platform::user::ClickTab(sheet->Handle(), res::kSheetTabs, 2);
    EXPECT_TRUE(PumpUntil([&] { return platform::gui::ViewSelectedTab(tabs) == 2; }, 2000));
    platform::gui::PumpEvents(300);
    Screenshot("options-about");
    ClickControl(sheet->Handle(), res::kSheetOk);  // handled by the modal run from here on
  };
  GiveUpAfter(host.window, [] {
    ADD_FAILURE() << "the click on OK did not close the sheet";
    if (CMainOptions* open = TheOpenOptionsSheet()) open->EndDialog(IDCANCEL);
  });
  PostMessage(host.window, WM_APP, 0, 0);
  EXPECT_TRUE(OpenOptionsSheet(settings, host));
  EXPECT_TRUE(settings.alwaysActive);
  auto stored = ReadStored(HKEY_CURRENT_USER, kSettingsKey, "Options");
  ASSERT_TRUE(stored.has_value());
  DWORD options = 0;
  std::memcpy(&options, stored->data.data(), 4);
  EXPECT_EQ(options, 8u + 4u) << "Always Active and the transitions";
  CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings.alwaysActiveMutex, false);
  DestroyWindow(host.window);
}

TEST_F(GuiTest, QuestionShowsAndEscapeAnswersCancel) {
  HWND script = MakeTestWindow();
  platform::user::Dialog question(res::kDisableQuestion);
  g_scriptAction = [&] {
    ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewShown(question.Handle()); }, 5000));
    platform::gui::PumpEvents(500);
    Screenshot("question");
    PressKey("Escape");  // handled by the modal run from here on
  };
  GiveUpAfter(script, [&] { question.EndDialog(-2); });
  PostMessage(script, WM_APP, 0, 0);
  EXPECT_EQ(question.DoModal(), IDCANCEL);
  DestroyWindow(script);
}

}  // namespace
}  // namespace gui_test
