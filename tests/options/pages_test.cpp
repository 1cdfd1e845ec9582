// The pages of the options sheet, driven by control id on the virtual desktop.
#include "platform/kernel/kernel.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

using namespace platform::user;

// Opens the options sheet with RunSheet, works its pages by control id from a callback and checks
// the controls, the message boxes, the settings and the stored values. The callback runs while the
// sheet is open, so checks inside it see pending changes, and checks after RunSheet see what was
// kept. Page 0 holds the general settings, page 1 the transitions and page 2 the links. The last
// test runs the question dialog on its own. StateOf takes a snapshot of one control, so it has to
// be called again after a change.
ControlState StateOf(HWND dialog, int id) {
  ControlState state;
  EXPECT_TRUE(ReadControlState(GetDlgItem(dialog, id), state)) << "control " << id;
  return state;
}

TEST_F(SheetTest, GeneralPageShowsTheSettingsWithTheIntervalLimited) {
  // Three kinds of values out of range: the interval is cut from 90 to 60 as soon as the sheet
  // opens, the unit 5 is shown as entry 2 but stays in the settings until OK, and the position 5
  // selects nothing.
  settings.interval = 90;
  settings.intervalUnit = 5;
  settings.position = 5;  // outside the list
  settings.order = 1;
  settings.fit = 1;
  settings.runAtStartup = true;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    EXPECT_EQ(settings.interval, 60) << "the running show uses the limited value from the opening on";
    EXPECT_EQ(Text(page, res::kIntervalEdit), "60");
    EXPECT_EQ(settings.intervalUnit, 5) << "still counted in minutes until Apply";
    EXPECT_EQ(StateOf(page, res::kIntervalUnitList).selection, 2) << "shows Hour(s)";
    EXPECT_EQ(StateOf(page, res::kPositionList).selection, -1);
    EXPECT_EQ(Text(page, res::kFolderEdit), "/pictures/Holiday");
    EXPECT_EQ(StateOf(page, res::kFolderEdit).textLimit, 256);
    EXPECT_EQ(StateOf(page, res::kOrderRandom).check, 1);
    EXPECT_EQ(StateOf(page, res::kOrderByName).check, 0);
    EXPECT_EQ(StateOf(page, res::kFitImage).check, 1);
    EXPECT_EQ(StateOf(page, res::kRunAtStartupBox).check, 1);
    EXPECT_EQ(StateOf(page, res::kAutoMoveBox).check, 0);
    const ControlState spin = StateOf(page, res::kIntervalSpin);
    EXPECT_EQ(spin.lower, 0);
    EXPECT_EQ(spin.upper, 60);
    // The buddy is the edit field whose text the arrows change.
    EXPECT_EQ(spin.buddy, GetDlgItem(page, res::kIntervalEdit));
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  // OK reads the selected entries back, so the unit becomes 2, the entry that was shown.
  EXPECT_EQ(settings.intervalUnit, 2);
  EXPECT_EQ(settings.interval, 60);
  EXPECT_EQ(settings.position, -1) << "a position without selection reads back as -1";
}

TEST_F(SheetTest, SwitchClicksEnableApplyOnlyWhenTheyDifferFromTheSetting) {
  struct Case {
    int first;   // clicked first: brings the control away from the setting (or not)
    int second;  // clicked next: brings it back
    bool enablesFirst;
  };
  // The rows rely on the settings being By Name and full size, with the boxes unticked. Clicking
  // the option that is already set is no change and leaves Apply off.
  const Case cases[] = {
      {res::kAutoMoveBox, res::kAutoMoveBox, true},
      {res::kRunAtStartupBox, res::kRunAtStartupBox, true},
      {res::kAlwaysActiveBox, res::kAlwaysActiveBox, true},
      {res::kOrderByName, res::kOrderRandom, false},  // By Name is the setting already
      {res::kFitFullSize, res::kFitImage, false},
      {res::kOrderRandom, res::kOrderByName, true},
      {res::kFitImage, res::kFitFullSize, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
      HWND page = Page(sheet, 0);
      ClickButton(page, c.first);
      EXPECT_EQ(ApplyEnabled(sheet), c.enablesFirst);
      if (c.enablesFirst) {
        // Apply is switched off by hand, so that the second click shows whether it would turn it
        // on again.
        EnableWindow(GetDlgItem(sheet.Handle(), res::kSheetApply), FALSE);
        ClickButton(page, c.second);
        EXPECT_FALSE(ApplyEnabled(sheet)) << "coming back to the setting does not enable Apply";
      }
      // Left with Escape, not OK, so that the next row starts from the same settings.
      PressEscape(sheet.Handle());
    }));
  }
}

TEST_F(SheetTest, TextAndListChangesAlwaysEnableApply) {
  // Unlike the switches, these controls are not compared with the setting: even typing the same
  // folder again turns Apply on.
  const std::function<void(HWND)> changes[] = {
      [](HWND page) { TypeText(page, res::kFolderEdit, "/pictures/Holiday"); },  // the same text
      [](HWND page) { TypeText(page, res::kIntervalEdit, "10"); },
      [](HWND page) { ChooseComboItem(page, res::kIntervalUnitList, 0); },
      [](HWND page) { ChooseComboItem(page, res::kPositionList, 3); },
      [](HWND page) { StepUpDown(page, res::kIntervalSpin, true); },
  };
  for (const auto& change : changes) {
    EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
      change(Page(sheet, 0));
      EXPECT_TRUE(ApplyEnabled(sheet));
      PressEscape(sheet.Handle());
    }));
  }
}

TEST_F(SheetTest, UpDownArrowsStepTheIntervalTextInsideItsRange) {
  // One below the top of the range, so the first step reaches 60 and the second has nowhere to go.
  settings.interval = 59;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    StepUpDown(page, res::kIntervalSpin, true);
    EXPECT_EQ(Text(page, res::kIntervalEdit), "60");
    StepUpDown(page, res::kIntervalSpin, true);
    EXPECT_EQ(Text(page, res::kIntervalEdit), "60") << "the top of the range stops the arrow";
    // Typing replaces the text without the arrows; the step down must give 6 and not 59.
    TypeText(page, res::kIntervalEdit, "7");
    StepUpDown(page, res::kIntervalSpin, false);
    EXPECT_EQ(Text(page, res::kIntervalEdit), "6") << "the arrow starts from the typed text";
    // The page already returns 6 while the sheet is open; the settings get it with OK below.
    EXPECT_EQ(sheet.GeneralPage().Read().interval, 6);
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(settings.interval, 6);
}

TEST_F(SheetTest, ValidationMessagesNameTheirLimitsAndMoveTheFocus) {
  struct Case {
    int id;
    std::string text;
    std::string message;
  };
  // The numbers lie one outside each end of 0 to 60, and the folder is one character over 256.
  const Case cases[] = {
      {res::kIntervalEdit, "ten", "Please enter an integer."},
      {res::kIntervalEdit, "61", "Please enter an integer between 0 and 60."},
      {res::kIntervalEdit, "-1", "Please enter an integer between 0 and 60."},
      {res::kFolderEdit, std::string(257, 'a'), "Please enter no more than 256 characters."},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the comparison with a list of one text also fails if a second box
    // appears.
    platform::virtual_desktop::ClearMessageBoxRecords();
    EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
      HWND page = Page(sheet, 0);
      SetWindowText(GetDlgItem(page, c.id), c.text.c_str());  // past the typing limit
      ClickButton(page, res::kAutoMoveBox);                  // a switch reads the controls
      EXPECT_EQ(MessageTexts(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(GetFocus(), GetDlgItem(page, c.id));
      // Cancel drops the bad value, and the settings checked below still hold the old interval and
      // folder.
      ClickButton(sheet.Handle(), res::kSheetCancel);
    }));
    EXPECT_EQ(settings.interval, 10);
    EXPECT_STREQ(settings.folder, "/pictures/Holiday");
    EXPECT_EQ(platform::virtual_desktop::MessageBoxRecords().front().caption, "Vellora");
  }
}

TEST_F(SheetTest, AFailedCheckKeepsTheFieldsAfterIt) {
  // Differs from the entry 3 chosen below, so the page's value tells whether the list was read.
  settings.position = 1;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    TypeText(page, res::kIntervalEdit, "x");
    ChooseComboItem(page, res::kPositionList, 3);
    // The controls are read in a fixed order that stops at the first failure: the auto move box
    // comes before the interval and is taken over, the position comes after it and stays 1
    // although the list shows 3.
    ClickButton(page, res::kAutoMoveBox);  // reads the controls up to the interval
    EXPECT_EQ(sheet.GeneralPage().Read().autoMove, 1) << "before the interval: read";
    EXPECT_EQ(sheet.GeneralPage().Read().position, 1) << "after the interval: kept";
    PressEscape(sheet.Handle());
  }));
}

// OK or Apply with a value that fails its check stores nothing and keeps the sheet open on the
// field, whichever page is in front; every other change waits, and OK after the fix stores all.
TEST_F(SheetTest, AFailedCheckOnOkKeepsTheSheetOpenOnTheFieldWithEveryChange) {
  // A known start, so that 1 means nothing was stored and 3 means everything was.
  settings.position = 1;
  // Both values are removed first, so that their absence later proves that neither button wrote
  // anything.
  DeleteStored(HKEY_CURRENT_USER, kSettingsKey, "Path of Wallpaper");
  DeleteStored(HKEY_CURRENT_USER, kSettingsKey, "CountOfTransitionTypes");
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    HWND transitions = Page(sheet, 1);
    ClickButton(page, res::kAutoMoveBox);
    TypeText(page, res::kFolderEdit, "/pictures/Summer");
    ChooseComboItem(page, res::kPositionList, 3);
    // Ten times the upper limit: 600 fails the check while every other change here is valid.
    TypeText(page, res::kIntervalEdit, "600");
    // Brings the transitions to the front, so that the failing field is on a hidden page when OK
    // is clicked.
    ClickTab(sheet.Handle(), res::kSheetTabs, 1);
    ToggleListCheck(transitions, res::kTransitionList, 4);
    for (int button : {res::kSheetOk, res::kSheetApply}) {
      platform::virtual_desktop::ClearMessageBoxRecords();
      ClickButton(sheet.Handle(), button);
      EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Please enter an integer between 0 and 60."}));
      EXPECT_TRUE(IsWindowVisible(sheet.Handle())) << "the sheet stays open";
      EXPECT_EQ(sheet.Tabs().Current(), 0) << "the field's page comes to the front";
      EXPECT_EQ(GetFocus(), GetDlgItem(page, res::kIntervalEdit));
      EXPECT_TRUE(ApplyEnabled(sheet));
      EXPECT_EQ(Text(page, res::kIntervalEdit), "600");
      EXPECT_EQ(Text(page, res::kFolderEdit), "/pictures/Summer");
      // Asks the controls themselves, because the pending choices must still be on show and not
      // only kept in the page's fields.
      EXPECT_EQ(SendDlgItemMessage(page, res::kPositionList, CB_GETCURSEL, 0, 0), 3);
      EXPECT_EQ(SendDlgItemMessage(page, res::kAutoMoveBox, BM_GETCHECK, 0, 0), BST_CHECKED);
      EXPECT_EQ(SendDlgItemMessage(transitions, res::kTransitionList, CLB_GETCHECK, 4, 0), 1);
      // Leaves the general page again; without this the next round would find page 0 in front
      // anyway, and the check for it would prove nothing.
      ClickTab(sheet.Handle(), res::kSheetTabs, 2);
    }
    // No menu code has been posted yet; the single code 1 expected below comes from the OK that
    // succeeds.
    EXPECT_TRUE(PostedMenuCodes().empty());
    EXPECT_EQ(settings.position, 1);
    EXPECT_EQ(settings.transitionCount, 0);
    EXPECT_FALSE(ReadStored(HKEY_CURRENT_USER, kSettingsKey, "Path of Wallpaper").has_value());
    EXPECT_FALSE(ReadStored(HKEY_CURRENT_USER, kSettingsKey, "CountOfTransitionTypes").has_value());
    // With the one bad value corrected, a single OK stores the waiting changes of both pages.
    TypeText(page, res::kIntervalEdit, "45");
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(settings.interval, 45);
  EXPECT_EQ(settings.position, 3);
  EXPECT_STREQ(settings.folder, "/pictures/Summer");
  EXPECT_EQ(settings.transitionCount, 1);
  EXPECT_EQ(PostedMenuCodes(), (std::vector<WPARAM>{1}));
}

TEST_F(SheetTest, BrowsersAsksForAFileSystemFolderAndRefreshesTheControls) {
  // The answers are used in order: the first Browse click is cancelled, the second returns the
  // folder.
  platform::shell::PresetFolderChoice(std::nullopt);
  platform::shell::PresetFolderChoice("/home/user/Wallpapers");
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 0);
    TypeText(page, res::kIntervalEdit, "25");
    // Typing the interval has turned Apply on, so it is switched off here to show that choosing a
    // folder turns it on by itself.
    EnableWindow(GetDlgItem(sheet.Handle(), res::kSheetApply), FALSE);
    ClickButton(page, res::kBrowseButton);  // cancelled
    // The typed 25 was never read into the page's fields, so refreshing the controls brings back
    // 10, even after a cancelled choice.
    EXPECT_EQ(Text(page, res::kIntervalEdit), "10") << "typed text gives way to the fields";
    ClickButton(page, res::kBrowseButton);
    EXPECT_EQ(Text(page, res::kFolderEdit), "/home/user/Wallpapers");
    EXPECT_TRUE(ApplyEnabled(sheet));
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  const auto requests = platform::shell::FolderRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].title, "Path of Wallpaper");
  EXPECT_EQ(requests[0].flags, BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN);
  EXPECT_STREQ(settings.folder, "/home/user/Wallpapers");
  // The new folder is scanned once, with OK; neither opening the sheet nor browsing adds a scan.
  EXPECT_EQ(host.scanned, (std::vector<std::string>{"/home/user/Wallpapers"}));
}

TEST_F(SheetTest, TransitionListStartsWithTheEnabledSetChecked) {
  settings.transitionCount = 5;
  // The numbers count from 1 while the list rows count from 0: 1, 5 and 36 tick rows 0, 4 and 35,
  // and 0 and 37 have no row.
  const std::uint32_t enabled[] = {1, 5, 36, 0, 37};  // the last two check nothing
  for (int i = 0; i < 5; ++i) settings.transitionList[i] = enabled[i];
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    const ControlState list = StateOf(Page(sheet, 1), res::kTransitionList);
    // Has to stop the test on a wrong count, since the lines below index rows up to 35.
    ASSERT_EQ(list.items.size(), 36u);
    EXPECT_EQ(list.items[0], "Sliding from Left");
    EXPECT_EQ(list.items[15], "Horazontal Line");
    EXPECT_EQ(list.items[35], "Right Fog");
    std::vector<int> checked;
    for (int i = 0; i < 36; ++i) {
      if (list.itemChecks[i]) checked.push_back(i);
    }
    EXPECT_EQ(checked, (std::vector<int>{0, 4, 35}));
    EXPECT_EQ(list.selection, -1);
    PressEscape(sheet.Handle());
  }));
}

TEST_F(SheetTest, SelectAllAndClearAllEnableApplyAndApplyStoresTheChecks) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 1);
    ClickButton(page, res::kClearAll);  // nothing was checked: Apply still comes on
    EXPECT_TRUE(ApplyEnabled(sheet));
    ClickButton(page, res::kSelectAll);
    // Applies while the sheet stays open, so the settings can be checked between two rounds of
    // changes.
    sheet.Apply();
    EXPECT_EQ(settings.transitionCount, 36);
    EXPECT_TRUE(settings.transitionsOn);
    // Starts the second round from an empty list, so exactly one tick, on row 4, is left to store.
    ClickButton(page, res::kClearAll);
    ToggleListCheck(page, res::kTransitionList, 4);
    sheet.Apply();
    PressEscape(sheet.Handle());
  }));
  EXPECT_EQ(settings.transitionCount, 1);
  // Row 4 is stored as 5, because the stored numbers count from 1.
  EXPECT_EQ(settings.transitionList[0], 5u);
  // The count is also written to the stored settings, where the second Apply has replaced 36 with
  // 1.
  EXPECT_EQ(StoredDwordOf("CountOfTransitionTypes"), 1u);
}

TEST_F(SheetTest, TransitionTimeShowsTheSettingAndApplyStoresIt) {
  settings.transitionTime = 15;
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 1);
    EXPECT_EQ(Text(page, res::kTransitionTimeEdit), "15");
    StepUpDown(page, res::kTransitionTimeSpin, true);
    EXPECT_EQ(Text(page, res::kTransitionTimeEdit), "16");
    EXPECT_TRUE(ApplyEnabled(sheet));
    // Typed over the 16 from the arrow; OK stores the text that stands in the field at that
    // moment.
    TypeText(page, res::kTransitionTimeEdit, "20");
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(settings.transitionTime, 20u);
  EXPECT_EQ(StoredDwordOf("Transition Time"), 20u);
}

TEST_F(SheetTest, ATransitionTimeOutOfRangeIsRefusedAndKeepsTheSetting) {
  platform::virtual_desktop::ClearMessageBoxRecords();
  // Read before the sheet opens and kept as an optional, so the comparison at the end also holds
  // when no value was stored at all.
  const std::optional<DWORD> stored = StoredDwordOf("Transition Time");
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 1);
    EXPECT_EQ(Text(page, res::kTransitionTimeEdit), "0") << "the design's pace by default";
    // One above the upper limit of 600, so OK must refuse it.
    TypeText(page, res::kTransitionTimeEdit, "601");
    ClickButton(sheet.Handle(), res::kSheetOk);
  }));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"Please enter an integer between 0 and 600."}));
  EXPECT_EQ(settings.transitionTime, 0u);
  EXPECT_EQ(StoredDwordOf("Transition Time"), stored);
}

TEST_F(SheetTest, OnlyASelectionChangeOfTheListEnablesApplyAndRequestsADemo) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    HWND page = Page(sheet, 1);
    // Ticking a row does not select it, and Apply reacts only to the selection, although the ticks
    // are what Apply stores.
    ToggleListCheck(page, res::kTransitionList, 3);
    EXPECT_FALSE(ApplyEnabled(sheet)) << "a check alone changes nothing on the sheet";
    SelectListItem(page, res::kTransitionList, 7);
    EXPECT_TRUE(ApplyEnabled(sheet));
    // The demo is requested by list row, counted from 0, not by the stored number, which would be
    // 8.
    EXPECT_EQ(sheet.TransitionPage().RequestedDemo(), 7);
    RECT demo{};
    GetWindowRect(sheet.TransitionPage().DemoWindow(), &demo);
    EXPECT_EQ(demo.left, 203);
    EXPECT_EQ(demo.top, 14);
    EXPECT_EQ(demo.right - demo.left, 200);
    EXPECT_EQ(demo.bottom - demo.top, 150);
    PressEscape(sheet.Handle());
  }));
}

TEST_F(SheetTest, AboutLinksShowBlueTakeTheHandAndOpenTheirTargets) {
  EXPECT_TRUE(RunSheet([&](CMainOptions& sheet) {
    ClickTab(sheet.Handle(), res::kSheetTabs, 2);
    HWND page = Page(sheet, 2);
    // Asks the page for a control's text colour as painting would, with a ControlPaint passed
    // through wParam for the page to fill in.
    auto colourOf = [&](HWND control) {
      ControlPaint paint;
      SendMessage(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&paint), reinterpret_cast<LPARAM>(control));
      // An RGB value never uses the top byte, so 0xFFFFFFFF cannot be mistaken for a colour and
      // means that the page set none.
      return paint.textColourSet ? paint.textColour : 0xFFFFFFFFu;
    };
    EXPECT_EQ(colourOf(GetDlgItem(page, res::kWebLink)), RGB(0, 0, 255));
    EXPECT_EQ(colourOf(GetDlgItem(page, res::kMailLink)), RGB(0, 0, 255));
    // Found by its text; it serves as the plain label that must get neither the link colour nor
    // the hand.
    HWND support = FindWindowEx(page, nullptr, WC_STATIC, "Support:");
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(colourOf(support), 0xFFFFFFFFu);

    // Moves the pointer one pixel inside the control's upper left corner, in screen coordinates,
    // and returns the cursor that this leaves set.
    auto cursorOver = [&](HWND control) {
      RECT place{};
      GetWindowScreenRect(control, &place);
      MovePointer(sheet.Handle(), POINT{place.left + 1, place.top + 1});
      return GetCursor();
    };
    EXPECT_EQ(cursorOver(GetDlgItem(page, res::kWebLink)), LoadCursor(nullptr, res::kHandCursor));
    EXPECT_EQ(cursorOver(GetDlgItem(page, res::kMailLink)), LoadCursor(nullptr, res::kHandCursor));
    EXPECT_EQ(cursorOver(support), nullptr) << "not over Support:";

    ClickStatic(page, res::kWebLink);
    ClickStatic(page, res::kMailLink);
    PressEscape(sheet.Handle());
  }));
  // One target for each click and in click order; moving the pointer over the links opened
  // nothing.
  EXPECT_EQ(platform::shell::OpenedTargets(),
            (std::vector<std::string>{"https://vellora.example.org/index1.htm", "mailto:support@vellora.example.org"}));
}

TEST_F(SheetTest, EscapeOrCloseBoxOnTheQuestionAnswersCancelWithoutWrites) {
  // A known value, so that a write caused by the ticked box would show at the end.
  StoreDword("Asked", 0);
  // Both ways of closing are passed as plain functions and must give the same answer.
  for (auto close : {PressEscape, PressCloseBox}) {
    // The question ticks its box and is closed from inside its own modal run.
    struct Closer : platform::user::Dialog {
      explicit Closer(void (*action)(HWND)) : Dialog(res::kDisableQuestion), action_(action) {}
      BOOL OnInitDialog() override {
        // Posted, not called directly: the message is handled only when the modal loop runs, after
        // the dialog has finished its setup.
        PostMessage(WM_APP + 2);
        return TRUE;
      }
      LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP + 2) {
          // The box is ticked before closing, so there is an answer that could be stored, and
          // Cancel has to drop it.
          ClickButton(Handle(), res::kQuestionDontAsk);
          action_(Handle());
          return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
      }
      void (*action_)(HWND);
    } closer(close);
    EXPECT_EQ(closer.DoModal(), IDCANCEL);
    // Clears what the closed dialog may have left in the queue, so the second run starts without
    // it.
    DiscardPendingMessages();
  }
  EXPECT_EQ(StoredDwordOf("Asked"), 0u);
}

}  // namespace
}  // namespace options_test
