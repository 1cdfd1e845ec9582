/*
 * Keeps the general page's controls, its fields_ and the live settings apart until the sheet
 * applies them. OnInitDialog copies the settings into fields_ and shows them; DoDataExchange then
 * moves values between fields_ and the controls, in the direction UpdateData is given. The click
 * handlers read the page first and compare the result with the settings to decide about Apply.
 * Apart from the interval, which is limited as the page opens, the handlers here leave the
 * settings alone.
 */
#include "options/options_page.h"

#include <algorithm>

#include "settings/settings.h"
#include "settings/more_formats.h"
#include "options/main_options.h"
#include "platform/shell/folder_chooser.h"
#include "platform/user/controls.h"
#include "res/resource_ids.h"

using platform::user::DataExchange;
using platform::user::MapCommand;
using platform::user::MapMessage;
using platform::user::MapNotify;

const platform::user::MessageMap<COptions> COptions::kMessageMap = {
    MapCommand(res::kAutoMoveBox, &COptions::OnAutoMoveClicked),
    MapCommand(res::kRunAtStartupBox, &COptions::OnRunAtStartupClicked),
    MapCommand(res::kAlwaysActiveBox, &COptions::OnAlwaysActiveClicked),
    MapCommand(res::kMoreFormatsBox, &COptions::OnMoreFormatsClicked),
    MapCommand(res::kOrderByName, &COptions::OnOrderClicked),
    MapCommand(res::kOrderRandom, &COptions::OnOrderClicked),
    MapCommand(res::kFitFullSize, &COptions::OnFitClicked),
    MapCommand(res::kFitImage, &COptions::OnFitClicked),
    MapCommand(res::kIntervalUnitList, CBN_SELCHANGE, &COptions::OnSelectionChanged),
    MapCommand(res::kPositionList, CBN_SELCHANGE, &COptions::OnSelectionChanged),
    MapCommand(res::kFolderEdit, EN_CHANGE, &COptions::OnTextChanged),
    MapCommand(res::kIntervalEdit, EN_CHANGE, &COptions::OnTextChanged),
    MapNotify(res::kIntervalSpin, UDN_DELTAPOS, &COptions::OnDeltaPosition),
    MapMessage(WM_VSCROLL, &COptions::OnVerticalScroll),
    MapCommand(res::kBrowseButton, &COptions::OnBrowse),
};

COptions::COptions(CSettings& settings) : Dialog(res::kGeneralPage), settings_(settings) {
  BindMessageMap(kMessageMap);
}

// Switches become 0 or 1 for the check boxes. The interval unit is limited to 0 to 2 because it
// serves as a list index: a stored 7 becomes 2.
COptions::Choices COptions::ChoicesOf(const CSettings& settings) {
  Choices choices;
  choices.folder = settings.folder;
  choices.interval = settings.interval;
  choices.order = settings.order;
  choices.fit = settings.fit;
  choices.autoMove = settings.autoMove ? 1 : 0;
  choices.runAtStartup = settings.runAtStartup ? 1 : 0;
  choices.alwaysActive = settings.alwaysActive ? 1 : 0;
  choices.moreFormats = MoreFormatsOn() ? 1 : 0;
  choices.intervalUnit = std::clamp(settings.intervalUnit.Get(), 0, 2);
  choices.position = settings.position;
  return choices;
}

BOOL COptions::OnInitDialog() {
  Dialog::OnInitDialog();
  // The up-down control expects the upper limit in the low word and the lower limit in the high
  // word.
  SendDlgItemMessage(Handle(), res::kIntervalSpin, UDM_SETRANGE, 0, MAKELONG(kIntervalMaximum, kIntervalMinimum));
  // The running show uses the limited interval from now on.
  settings_.interval = std::clamp(settings_.interval.Get(), kIntervalMinimum, kIntervalMaximum);
  // Follows the limiting above, so the spin control and the field start from the same value: a
  // stored 90 gives 60 in both.
  SendDlgItemMessage(Handle(), res::kIntervalSpin, UDM_SETPOS, 0, MAKELONG(settings_.interval.Get(), 0));
  fields_ = ChoicesOf(settings_);
  UpdateData(FALSE);
  return TRUE;
}

// A value that fails its check is not taken either: Apply goes on after a failed check, and
// an interval outside 0 … 60 or an overlong folder must not reach the settings.
void COptions::DoDataExchange(DataExchange& exchange) {
  // Read into a local first, so that a failed check leaves the previous folder in fields_. The
  // interval below works the same way: typing 75 leaves the old number in place.
  std::string folder = fields_.folder;
  DDX_Text(exchange, res::kFolderEdit, folder);
  DDV_MaxChars(exchange, folder, kFolderLimit);
  if (!exchange.Failed()) fields_.folder = folder;
  DDX_Check(exchange, res::kAutoMoveBox, fields_.autoMove);
  DDX_Check(exchange, res::kRunAtStartupBox, fields_.runAtStartup);
  DDX_Radio(exchange, res::kOrderByName, fields_.order);
  DDX_Radio(exchange, res::kFitFullSize, fields_.fit);
  int interval = fields_.interval;
  DDX_Text(exchange, res::kIntervalEdit, interval);
  DDV_MinMaxInt(exchange, interval, kIntervalMinimum, kIntervalMaximum);
  if (!exchange.Failed()) fields_.interval = interval;
  DDX_CBIndex(exchange, res::kPositionList, fields_.position);
  DDX_CBIndex(exchange, res::kIntervalUnitList, fields_.intervalUnit);
  DDX_Check(exchange, res::kAlwaysActiveBox, fields_.alwaysActive);
  DDX_Check(exchange, res::kMoreFormatsBox, fields_.moreFormats);
}

// Does nothing while no sheet is open.
void COptions::EnableApply() {
  if (CMainOptions* sheet = TheOpenOptionsSheet()) sheet->EnableApply();
}

// A switch or radio click enables Apply only when the control then differs from the setting;
// coming back to the setting leaves Apply as it is.
void COptions::EnableApplyWhen(bool differs) {
  if (differs) EnableApply();
}

// UpdateData reads the whole page and not just this box, so the checks on the folder and the
// interval run here too. The other click handlers do the same.
void COptions::OnAutoMoveClicked() {
  UpdateData(TRUE);
  EnableApplyWhen((fields_.autoMove != 0) != settings_.autoMove);
}

void COptions::OnRunAtStartupClicked() {
  UpdateData(TRUE);
  EnableApplyWhen((fields_.runAtStartup != 0) != settings_.runAtStartup);
}

void COptions::OnAlwaysActiveClicked() {
  UpdateData(TRUE);
  EnableApplyWhen((fields_.alwaysActive != 0) != settings_.alwaysActive);
}

// Compared with MoreFormatsOn(), the same source ChoicesOf filled the field from, and not with a
// member of the settings.
void COptions::OnMoreFormatsClicked() {
  UpdateData(TRUE);
  EnableApplyWhen((fields_.moreFormats != 0) != MoreFormatsOn());
}

void COptions::OnOrderClicked() {
  UpdateData(TRUE);
  EnableApplyWhen(fields_.order != settings_.order);
}

void COptions::OnFitClicked() {
  UpdateData(TRUE);
  EnableApplyWhen(fields_.fit != settings_.fit);
}

// The page is read before the spin position is taken, because UpdateData(FALSE) rewrites the
// controls and would otherwise discard edits not yet read. Apply is enabled without comparing the
// interval with the setting.
LRESULT COptions::OnVerticalScroll(WPARAM code, LPARAM control) {
  UpdateData(TRUE);
  // The position is in the low word and the high word reports an error, so 0x0001000C still gives
  // 12. The cast to short keeps the sign of the 16-bit value.
  fields_.interval = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(
      SendDlgItemMessage(Handle(), res::kIntervalSpin, UDM_GETPOS, 0, 0))));
  EnableApply();
  UpdateData(FALSE);
  return DefaultProc(WM_VSCROLL, code, control);
}

void COptions::OnBrowse() {
  // The shell writes the chosen folder's display name here and expects room for MAX_PATH
  // characters; the name itself is not used.
  char displayName[MAX_PATH] = {};
  BROWSEINFO browse{};
  browse.hwndOwner = Handle();
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = displayName;
  browse.lpszTitle = "Path of Wallpaper";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
  // Cancel gives an empty list, which skips the block and leaves the folder field alone.
  if (ItemIdList chosen = SHBrowseForFolder(&browse)) {
    // A path too long for the buffer is not taken (the folder's bare name is no path).
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDList(chosen.get(), path)) {
      // Changes the page's field alone; the setting follows when the sheet is applied. Apply is
      // enabled even if the same folder was chosen again.
      fields_.folder = path;
      EnableApply();
    }
  }
  // Also after Cancel: typed text not yet read gives way to the fields.
  UpdateData(FALSE);
}
