// The dialog templates and the tray menu: every control with its class, text, id, place and
// size in dialog units, and style.
#include "platform/user/controls.h"
#include "res/program_resources.h"

namespace res {
namespace {

using platform::user::DialogItemTemplate;
using platform::user::DialogTemplate;
using platform::user::MenuItemTemplate;
using platform::user::MenuTemplate;

// DS_SETFONT says that the template names its own font, which the dialog units are then measured
// by.
constexpr DWORD kModalDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// Pages have no caption or frame because they sit inside another window. WS_VISIBLE is absent, so
// they stay hidden until code shows them.
constexpr DWORD kChildDialog = WS_CHILD | DS_SETFONT;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
// Enter presses the default button, so a dialog should have no more than one.
constexpr DWORD kDefaultPush = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// No WS_TABSTOP here: the first button of each group adds it with WS_GROUP, so Tab enters the
// group once and the arrow keys move within it.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = ES_LEFT | WS_BORDER | WS_TABSTOP;
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// UDS_AUTOBUDDY takes the control created just before as the buddy, so each spin must directly
// follow its edit in the item tables. UDS_SETBUDDYINT then writes the number into that edit.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;  // 0x36
// The owner paints the rows, while LBS_HASSTRINGS still keeps their text in the list.
// LBS_NOINTEGRALHEIGHT keeps the height as given instead of cutting it to whole rows.
constexpr DWORD kCheckList = LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;  // 0x151

// The order is that of the rows: 0 for seconds, 1 for minutes, 2 for hours. A new unit in the
// middle would shift the indexes after it.
constexpr LPCSTR kIntervalUnits[] = {"Second(s)", "Minute(s)", "Hour(s)"};
// "Fill" is our own, after the design's four.
constexpr LPCSTR kPositions[] = {"Auto", "Center", "Tile", "Stretch", "Fill"};

// The hidden main window: never seen; its one push button does nothing.
constexpr DialogItemTemplate kMainDialogItems[] = {
    {WC_BUTTON, "OK", 1000, 67, 74, 50, 14, kDefaultPush, {}},
};

// Tab moves through the controls in table order. Apply starts disabled, so code has to enable it.
// The tab control ends at 2 + 134 = 136, just above the buttons at 139.
constexpr DialogItemTemplate kSheetItems[] = {
    {WC_BUTTON, "O&K", kSheetOk, 141, 139, 42, 14, kDefaultPush, {}},
    {WC_BUTTON, "&Cancel", kSheetCancel, 191, 139, 42, 14, kPush, {}},
    {WC_BUTTON, "A&pply", kSheetApply, 240, 139, 42, 14, kPush | WS_DISABLED, {}},
    {WC_TABCONTROL, "", kSheetTabs, 2, 2, 277, 134, WS_TABSTOP, {}},
};

// Radio groups start at a WS_GROUP control and end before the next one.
constexpr DialogItemTemplate kGeneralPageItems[] = {
    {WC_BUTTON, "Pictures Path", -1, 7, 1, 260, 30, kGroup, {}},
    {WC_EDIT, "", kFolderEdit, 10, 12, 211, 13, kEdit | ES_AUTOHSCROLL, {}},
    {WC_BUTTON, "Browsers", kBrowseButton, 225, 12, 36, 12, kPush, {}},
    {WC_BUTTON, "Interval for Changing", -1, 7, 32, 131, 28, kGroup, {}},
    {WC_EDIT, "", kIntervalEdit, 10, 43, 40, 12, kEdit, {}},
    {UPDOWN_CLASS, "", kIntervalSpin, 49, 42, 11, 13, kSpin, {}},
    {WC_COMBOBOX, "", kIntervalUnitList, 63, 42, 69, 50, kDropDown, kIntervalUnits},
    {WC_BUTTON, "Wa&llpaper Position", -1, 144, 33, 123, 28, kGroup, {}},
    {WC_COMBOBOX, "", kPositionList, 160, 43, 98, 62, kDropDown, kPositions},
    {WC_BUTTON, "Order of Pictures", -1, 7, 62, 107, 24, kGroup, {}},
    {WC_BUTTON, "By Name", kOrderByName, 13, 72, 50, 10, kRadio | WS_GROUP | WS_TABSTOP, {}},
    {WC_BUTTON, "Random", kOrderRandom, 69, 72, 44, 10, kRadio, {}},
    {WC_BUTTON, "Fit", -1, 122, 62, 145, 24, kGroup, {}},
    {WC_BUTTON, "Full Size", kFitFullSize, 137, 72, 50, 10, kRadio | WS_GROUP | WS_TABSTOP, {}},
    {WC_BUTTON, "Fit Image", kFitImage, 193, 72, 55, 10, kRadio, {}},
    {WC_BUTTON, "Options", -1, 7, 91, 260, 24, kGroup | WS_GROUP, {}},
    {WC_BUTTON, "Run at Startup", kRunAtStartupBox, 14, 102, 63, 10, kCheck, {}},
    {WC_BUTTON, "Tessary Auto Move", kAutoMoveBox, 83, 102, 103, 10, kCheck, {}},
    {WC_BUTTON, "Always Active", kAlwaysActiveBox, 188, 102, 61, 10, kCheck, {}},
};

// The added time row nearly fills the page: its edit ends at 119 + 12 = 131 of the 133 units that
// kDialogs gives. Another row needs a taller page.
constexpr DialogItemTemplate kTransitionPageItems[] = {
    {WC_BUTTON, "&Transition Types", -1, 4, 0, 119, 118, kGroup, {}},
    {WC_LISTBOX, "", kTransitionList, 7, 9, 111, 92, kCheckList | WS_VSCROLL | WS_BORDER | WS_TABSTOP, {}},
    {WC_BUTTON, "Transition Demo", -1, 132, 0, 139, 106, kGroup, {}},
    {WC_BUTTON, "Select All", kSelectAll, 14, 105, 44, 10, kPush, {}},
    {WC_BUTTON, "Clear All", kClearAll, 74, 105, 44, 10, kPush, {}},
    // Our own, below the design's controls: tenths of a second, 0 for each effect's own pace.
    {WC_STATIC, "Transition Time:", -1, 7, 121, 56, 8, SS_LEFT, {}},
    {WC_EDIT, "", kTransitionTimeEdit, 64, 119, 30, 12, kEdit, {}},
    {UPDOWN_CLASS, "", kTransitionTimeSpin, 93, 118, 11, 13, kSpin, {}},
    {WC_STATIC, "tenths of a second (0: each effect at its own pace)", -1, 108, 121, 165, 8, SS_LEFT, {}},
};

// An SS_ICON static takes its text as the name of an icon, and "#128" means resource number 128.
// SS_NOTIFY makes the two address lines report clicks to the page, which a plain static does not
// do.
constexpr DialogItemTemplate kAboutPageItems[] = {
    {WC_STATIC, "#128", kAboutIcon, 7, 18, 21, 20, SS_ICON, {}},
    {WC_STATIC, kProductLine, -1, 38, 19, 71, 8, SS_LEFT, {}},
    {WC_STATIC, kNoticeLine, -1, 38, 42, 193, 8, SS_LEFT, {}},
    {WC_STATIC, "Support:", -1, 39, 66, 29, 8, SS_LEFT, {}},
    {WC_STATIC, kMakerPageAddress, kWebLink, 89, 66, 100, 8, SS_LEFT | SS_NOTIFY, {}},
    {WC_STATIC, kSupportMailAddress, kMailLink, 89, 85, 99, 12, SS_LEFT | SS_NOTIFY, {}},
};

constexpr DialogItemTemplate kQuestionItems[] = {
    {WC_STATIC, "Another wallpaper has been set. Would you want to disable Vellora?", -1, 20, 15, 214, 20, SS_LEFT, {}},
    {WC_BUTTON, "&Yes", kQuestionYes, 72, 43, 40, 13, kDefaultPush, {}},
    {WC_BUTTON, "&No", kQuestionNo, 137, 43, 40, 13, kPush, {}},
    {WC_BUTTON, "&In the future, do not ask me the question", kQuestionDontAsk, 45, 60, 148, 14, kCheck, {}},
};

// A logical name that Windows maps to a real font. Dialog units scale with the font, so a change
// of face or size here resizes each dialog that uses it.
constexpr const char* kShellFont = "MS Shell Dlg";

// After the font come its point size, the width and the height. Child windows have no caption,
// hence the null titles. The demo window has no controls; its 133 by 92 units fit within the 139
// by 106 group on the transition page.
constexpr DialogTemplate kDialogs[] = {
    {kMainDialog, kModalDialog, "Vellora", kShellFont, 8, 186, 95, kMainDialogItems},
    {kTransitionPage, kChildDialog, nullptr, kShellFont, 8, 277, 133, kTransitionPageItems},
    {kDemoWindow, WS_CHILD, nullptr, kShellFont, 8, 133, 92, {}},
    {kGeneralPage, kChildDialog, nullptr, kShellFont, 8, 274, 134, kGeneralPageItems},
    {kOptionsSheet, kModalDialog | DS_CENTER, "Vellora", kShellFont, 8, 286, 158, kSheetItems},
    {kAboutPage, kChildDialog, nullptr, "Microsoft Sans Serif", 8, 276, 133, kAboutPageItems},
    {kDisableQuestion, kModalDialog, "Vellora", kShellFont, 8, 249, 89, kQuestionItems},
};

// The entries with id 0 and no text carry no command; they part the three that do.
constexpr MenuItemTemplate kTrayMenuItems[] = {
    {kCommandOptions, "&Options"}, {0, nullptr}, {kCommandHelp, "&Help"}, {0, nullptr}, {kCommandQuit, "&Quit"},
};

}  // namespace

// Must run before a dialog, menu, icon or cursor is asked for by its id. The tables have static
// storage, so the items and strings that the templates point to live as long as the program. The
// icon and cursor are registered with drawing functions instead of image data.
void RegisterProgramResources() {
  for (const DialogTemplate& dialog : kDialogs) platform::user::RegisterDialogTemplate(dialog);
  platform::user::RegisterMenuTemplate(MenuTemplate{kTrayMenu, kTrayMenuItems});
  platform::user::RegisterIconResource({kProgramIcon, kProgramIconSizes, DrawProgramIcon});
  platform::user::RegisterCursorResource({kHandCursor, DrawHandCursor, kHandCursorHotSpot});
}

}  // namespace res
