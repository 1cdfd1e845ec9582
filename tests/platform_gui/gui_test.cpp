// The GUI realisation on an X server of its own with a tray: the tray icon embedded and its
// menu, the options sheet as real widgets that a real click drives, and the disable question.
// Screenshots of each page land in the build folder's tests/screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "settings/settings.h"
#include "options/main_options.h"
#include "platform/gui/gui_desktop.h"
#include "platform/kernel/kernel.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"
#include "res/program_resources.h"
#include "tests/app_settings/stored_values.h"
#include "tests/platform_gui/gui_fixture.h"
#include "tests/platform_gui/x_session.h"

namespace gui_test {
namespace {

// The menu call blocks this thread until the menu is answered, so the steps run strictly in turn:
// wait for the icon, click it, wait for the notice, then open the menu while a second thread
// types.
TEST_F(GuiTest, TrayIconIsEmbeddedAndItsMenuShowsTheThreeItemsWithOptionsBold) {
  HWND owner = MakeTestWindow();
  ASSERT_TRUE(platform::gui::ShowTrayIcon(owner, 100, kTrayNotify, res::kProgramIcon, "Vellora"));
  int x = 0, y = 0, width = 0, height = 0;
  // The call that counts the icons also fills in the four values, so once the wait succeeds they
  // describe the embedded icon and the click below can aim at its middle.
  ASSERT_TRUE(PumpUntil([&] { return EmbeddedTrayIcons(&x, &y, &width, &height) == 1 && width > 0; }, 5000))
      << "the tray embeds the icon";
  Screenshot("tray-icon");

  ClickAt(x + width / 2, y + height / 2, 3);
  ASSERT_TRUE(PumpUntil([&] { return !TrayNotices().empty(); }, 5000)) << "the click reaches the owner";
  EXPECT_EQ(TrayNotices().front(), (std::pair<WPARAM, LPARAM>{100, WM_RBUTTONUP}));

  // While the menu is open: a screenshot, then the keyboard picks its first item.
  std::thread chooser([] {
    // The pause lets the menu come up before the keys are sent. Meanwhile the test's thread sits
    // in PresentPopupMenu or in join, so the X connection behind PressKey is used by one thread at
    // a time.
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
  // Joined before the checks: the late Escape is then sent within this test and not into a later
  // one, and a std::thread destroyed while joinable would end the program.
  chooser.join();
  EXPECT_EQ(chosen, 32771u);
  // The "&" of a label becomes "_", the bold item is wrapped in <b>, and the two entries with id 0
  // leave nothing in the list.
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
  // A stale value that differs from the 12 expected at the end, so the final check passes only if
  // the sheet really wrote.
  StoreDword("Options", 99);
  // OpenOptionsSheet returns only when the sheet closes, so everything done to the open sheet is
  // scripted here beforehand. A failing ASSERT leaves just this lambda; the sheet is then closed
  // by the GiveUpAfter action.
  SetScriptAction([&] {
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
    // The demo's area sits where the page's layout has it (what it shows: demo_page_test).
    HWND demo = sheet->TransitionPage().DemoWindow();
    platform::gui::PumpEvents(300);
    RECT demoPlace{};
    RECT pagePlace{};
    // Both rectangles are in screen coordinates; the differences give the demo's place within its
    // page, wherever the sheet was put.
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
  });
  GiveUpAfter(host.window, [] {
    ADD_FAILURE() << "the click on OK did not close the sheet";
    if (CMainOptions* open = TheOpenOptionsSheet()) open->EndDialog(IDCANCEL);
  });
  // Posted before the modal run starts, because no line after the next call executes until the
  // sheet is closed.
  PostMessage(host.window, WM_APP, 0, 0);
  EXPECT_TRUE(OpenOptionsSheet(settings, host));
  EXPECT_TRUE(settings.alwaysActive);
  auto stored = ReadStored(HKEY_CURRENT_USER, kSettingsKey, "Options");
  ASSERT_TRUE(stored.has_value());
  DWORD options = 0;
  std::memcpy(&options, stored->data.data(), 4);
  EXPECT_EQ(options, 8u + 4u) << "Always Active and the transitions";
  // Withdraws the named mutex that Apply published, so later tests in this process do not find it.
  CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings.alwaysActiveMutex, false);
  DestroyWindow(host.window);
}

TEST_F(GuiTest, QuestionShowsAndEscapeAnswersCancel) {
  HWND script = MakeTestWindow();
  platform::user::Dialog question(res::kDisableQuestion);
  SetScriptAction([&] {
    ASSERT_TRUE(PumpUntil([&] { return platform::gui::ViewShown(question.Handle()); }, 5000));
    platform::gui::PumpEvents(500);
    Screenshot("question");
    PressKey("Escape");  // handled by the modal run from here on
  });
  // -2 differs from IDCANCEL, so a lost Escape ends the modal run with a failing comparison
  // instead of a hang.
  GiveUpAfter(script, [&] { question.EndDialog(-2); });
  PostMessage(script, WM_APP, 0, 0);
  EXPECT_EQ(question.DoModal(), IDCANCEL);
  DestroyWindow(script);
}

}  // namespace
}  // namespace gui_test
