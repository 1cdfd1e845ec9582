// The options sheet: opening, tabs, OK / Cancel / Apply and the order of what Apply stores.
#include <cstring>

#include "platform/kernel/kernel.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

using namespace platform::user;

// Reads up to the first NUL, so the stored data must include its terminator. A missing value gives
// nullopt, which tests can tell from an empty string.
std::optional<std::string> StoredText(const char* name) {
  auto value = ReadStored(HKEY_CURRENT_USER, kSettingsKey, name);
  if (!value) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(value->data.data()));
}

TEST_F(SheetTest, OpensWithThreeTabsTheFirstShownAndApplyDisabled) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    ControlState tabs;
    ASSERT_TRUE(ReadControlState(GetDlgItem(sheet.Handle(), res::kSheetTabs), tabs));
    EXPECT_EQ(tabs.items, (std::vector<std::string>{"&Options", "&Transition", "&About"}));
    EXPECT_TRUE(IsWindowVisible(Page(sheet, 0)));
    EXPECT_FALSE(IsWindowVisible(Page(sheet, 1)));
    EXPECT_FALSE(IsWindowVisible(Page(sheet, 2)));
    EXPECT_FALSE(ApplyEnabled(sheet)) << "the pages' first writes do not count as changes";
    char caption[32] = {};
    GetWindowText(sheet.Handle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Vellora");

    // Goes from the first tab to the last and then back to the middle one, so the page being left
    // must be hidden in both directions.
    ClickTab(sheet.Handle(), res::kSheetTabs, 2);
    EXPECT_FALSE(IsWindowVisible(Page(sheet, 0)));
    EXPECT_TRUE(IsWindowVisible(Page(sheet, 2)));
    EXPECT_EQ(sheet.Tabs().Current(), 2);
    ClickTab(sheet.Handle(), res::kSheetTabs, 1);
    EXPECT_TRUE(IsWindowVisible(Page(sheet, 1)));
    EXPECT_FALSE(IsWindowVisible(Page(sheet, 2)));
    PressEscape(sheet.Handle());
  }));
  // Checked after RunSheet has returned, because the open flag and the sheet pointer are reset
  // only once the modal run is over.
  EXPECT_EQ(host.aborts, 1) << "a heavy desktop transition is cut short at the opening";
  EXPECT_FALSE(host.optionsOpen);
  EXPECT_EQ(TheOpenOptionsSheet(), nullptr);
}

TEST_F(SheetTest, OptionsWhileTheSheetIsOpenDoesNothing) {
  // Starts as true so that the final check also fails if the closure never ran.
  bool secondRan = true;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    secondRan = OpenOptionsSheet(settings, host);
    EXPECT_EQ(TheOpenOptionsSheet(), &sheet);
    sheet.EndDialog(IDCANCEL);
  }));
  EXPECT_FALSE(secondRan);
  // One abort for two calls: the refused call has to return before it touches the running
  // transition.
  EXPECT_EQ(host.aborts, 1);
}

TEST_F(SheetTest, OkWithoutChangeStillWritesEveryValueAndTheList) {
  settings.transitionCount = 2;
  settings.transitionList[0] = 3;
  settings.transitionList[1] = 7;
  settings.position = 2;
  settings.order = 1;
  settings.fit = 1;
  // Plants 99, a value none of the settings above hold, so each number read back proves a fresh
  // write and not a leftover.
  for (const char* name : {"Interval", "Time", "Fit", "Order", "Position", "Options", "CountOfTransitionTypes"}) {
    StoreDword(name, 99);
  }
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) { ClickButton(sheet.Handle(), res::kSheetOk); }));
  EXPECT_EQ(StoredDwordOf("Interval"), 10u);
  EXPECT_EQ(StoredDwordOf("Time"), 1u);
  EXPECT_EQ(StoredDwordOf("Fit"), 1u);
  EXPECT_EQ(StoredDwordOf("Order"), 1u);
  EXPECT_EQ(StoredDwordOf("Position"), 2u);
  // Together with the tests below, this shows how the word is built: 2 stands for auto-move, 4 for
  // a list with transitions in it and 8 for always active. Here only the list is filled, which
  // gives 4.
  EXPECT_EQ(StoredDwordOf("Options"), 4u) << "transitions on, nothing else";
  EXPECT_EQ(StoredDwordOf("CountOfTransitionTypes"), 2u);
  EXPECT_TRUE(PostedMenuCodes().empty()) << "nothing changed, so nothing is posted";
  EXPECT_TRUE(host.scanned.empty());
}

TEST_F(SheetTest, CancelEscapeAndCloseStoreNothing) {
  StoreDword("Order", 99);
  // The unary plus turns each captureless lambda into a plain function pointer, since an
  // initializer list needs one common type.
  for (auto close : {+[](HWND sheet) { ClickButton(sheet, res::kSheetCancel); }, +[](HWND sheet) { PressEscape(sheet); },
                     +[](HWND sheet) { PostMessage(sheet, WM_CLOSE, 0, 0); }}) {
    EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
      // Makes a real unsaved change first; without it, a closing path that stored the page would
      // go unnoticed. The order setting stays 0, so each pass starts from the same state.
      ClickButton(Page(sheet, 0), res::kOrderRandom);
      EXPECT_TRUE(ApplyEnabled(sheet));
      close(sheet.Handle());
    }));
    EXPECT_EQ(StoredDwordOf("Order"), 99u);
    EXPECT_EQ(settings.order, 0);
  }
}

TEST_F(SheetTest, FitChangeIsStoredAtOnceAndLeftToTheMainWindowAsCommandFour) {
  settings.fit = 1;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    ClickButton(Page(sheet, 0), res::kFitFullSize);
    EXPECT_TRUE(ApplyEnabled(sheet));
    ClickButton(sheet.Handle(), res::kSheetApply);
    EXPECT_FALSE(ApplyEnabled(sheet)) << "Apply disables itself";
    EXPECT_EQ(StoredDwordOf("Fit"), 0u);
    EXPECT_EQ(settings.fit, 1) << "the main window changes it when it handles the command";
    // This also empties the queue, so the check after the second Apply sees only what that Apply
    // posted. The setting is still 1 then, as the test's main window does not act on the command,
    // and choosing the image fit again is no change.
    EXPECT_EQ(PostedMenuCodes(), (std::vector<WPARAM>{4}));
    ClickButton(Page(sheet, 0), res::kFitImage);
    ClickButton(sheet.Handle(), res::kSheetApply);
    EXPECT_TRUE(PostedMenuCodes().empty()) << "back to the setting: no command";
    sheet.EndDialog(IDCANCEL);
  }));
}

TEST_F(SheetTest, AutoMoveChangeIsCommandOne) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    ClickButton(Page(sheet, 0), res::kAutoMoveBox);
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(PostedMenuCodes(), (std::vector<WPARAM>{1}));
  // The flag in memory is left to the handler of command 1, while the stored word already follows
  // the page. The two therefore differ right after OK: false here, 2 in the store.
  EXPECT_FALSE(settings.autoMove);
  EXPECT_EQ(StoredDwordOf("Options"), 2u) << "the page's auto-move choice counts; no transition is ticked";
}

TEST_F(SheetTest, AlwaysActivePublishesItsMutexBeforeApplyReturns) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    ClickButton(Page(sheet, 0), res::kAlwaysActiveBox);
    EXPECT_TRUE(ApplyEnabled(sheet));
    // Called directly instead of through the button, so the mutex is checked right after Apply
    // returns, with no message handled in between.
    sheet.Apply();
    // The name is spelled out instead of taken from settings_names, so a change to that constant
    // would show up here.
    EXPECT_TRUE(NamedMutexExists("T1dd_AActive"));
    EXPECT_TRUE(settings.alwaysActive);
    EXPECT_EQ(host.resumes, 1) << "the auto-move worker is resumed once when it was not running";
    EXPECT_EQ(StoredDwordOf("Options"), 8u);
    ClickButton(Page(sheet, 0), res::kAlwaysActiveBox);
    sheet.Apply();
    EXPECT_FALSE(NamedMutexExists("T1dd_AActive"));
    EXPECT_FALSE(settings.alwaysActive);
    sheet.EndDialog(IDOK);
  }));
}

TEST_F(SheetTest, FolderIsRescannedAndStoredOnlyWhenItDiffersBeyondLetterCase) {
  // Removed first, so that a missing value after the first Apply proves nothing was written.
  DeleteStored(HKEY_CURRENT_USER, kSettingsKey, "Path of Wallpaper");
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    // Differs from the folder set in SetUp by letter case alone. Apply must treat it as the same
    // folder, and the setting keeps its old spelling.
    TypeText(Page(sheet, 0), res::kFolderEdit, "/PICTURES/holiday");
    sheet.Apply();
    EXPECT_TRUE(host.scanned.empty());
    EXPECT_STREQ(settings.folder, "/pictures/Holiday");
    EXPECT_FALSE(StoredText("Path of Wallpaper").has_value());
    TypeText(Page(sheet, 0), res::kFolderEdit, "/pictures/Summer");
    sheet.Apply();
    sheet.EndDialog(IDOK);
  }));
  // One entry after two calls to Apply: the first, with only the case changed, asked for no scan.
  EXPECT_EQ(host.scanned, (std::vector<std::string>{"/pictures/Summer"}));
  EXPECT_STREQ(settings.folder, "/pictures/Summer");
  EXPECT_EQ(StoredText("Path of Wallpaper"), "/pictures/Summer");
}

// "More Formats" is stored only when it changes, and the same folder is scanned again with it;
// the box sits below the design's controls.
TEST_F(SheetTest, MoreFormatsIsStoredAndRescansTheFolderWhenItChanges) {
  DeleteStored(HKEY_CURRENT_USER, kSettingsKey, "More Formats");
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    RECT box{}, alwaysActive{};
    GetWindowRect(GetDlgItem(page, res::kMoreFormatsBox), &box);
    GetWindowRect(GetDlgItem(page, res::kAlwaysActiveBox), &alwaysActive);
    EXPECT_GE(box.top, alwaysActive.bottom);
    // Applies with the box untouched: neither a scan nor a stored value may result, so what is
    // found after OK comes from the click.
    sheet.Apply();
    EXPECT_TRUE(host.scanned.empty());
    EXPECT_FALSE(StoredDwordOf("More Formats").has_value());
    ClickButton(page, res::kMoreFormatsBox);
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(StoredDwordOf("More Formats"), 1u);
  EXPECT_EQ(host.scanned, (std::vector<std::string>{settings.folder}));
  // SetUp does not reset stored values, so this one is removed to keep it from reaching later
  // tests.
  DeleteStored(HKEY_CURRENT_USER, kSettingsKey, "More Formats");
}

TEST_F(SheetTest, QuitWhileOpenClosesTheSheetAsCancel) {
  StoreDword("Interval", 99);
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    TypeText(Page(sheet, 0), res::kIntervalEdit, "30");
    // Only queued, so the sheet is still open when this action returns and RunSheet posts its own
    // WM_CLOSE behind it. The typed 30 must be dropped: the store keeps 99 and the setting keeps
    // the 10 from SetUp.
    PostMessage(sheet.Handle(), WM_CLOSE, 0, 0);  // what Quit does to an open sheet
  }));
  EXPECT_EQ(StoredDwordOf("Interval"), 99u);
  EXPECT_EQ(settings.interval, 10);
}

TEST_F(SheetTest, MoreThanSixteenPagesAreNotAdded) {
  CPageTabCtrl tabs;
  platform::user::Dialog page(res::kAboutPage);
  // The same page object serves for each call, as only the count matters. Calls 17 to 20 must
  // leave the count at 16, so the valid indexes are 0 to 15 and 16 is the first one refused.
  for (int i = 0; i < 20; ++i) tabs.AddPage(&page, res::kAboutPage, "Page");
  EXPECT_EQ(tabs.Count(), 16);
  EXPECT_EQ(tabs.SetActivePage(16), -1);
  EXPECT_EQ(tabs.SetActivePage(0), 0) << "the current page answers its own index";
}

}  // namespace
}  // namespace options_test
