/*
 * Builds the modal options sheet and moves the choices made on its pages into the settings.
 * OpenOptionsSheet admits one sheet at a time and publishes it through g_openSheet, where the
 * general page finds it to enable Apply. OK and Apply share one path: ReadPages checks the pages,
 * then their values are gathered and handed to ApplySheetChoices in one call. Cancel ends the
 * dialog without taking that path.
 */
#include "options/main_options.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "settings/settings.h"
#include "options/apply_choices.h"
#include "platform/user/controls.h"
#include "platform/user/resources.h"
#include "res/resource_ids.h"

using platform::user::MapCommand;

namespace {

CMainOptions* g_openSheet = nullptr;  // main thread only

}  // namespace

const platform::user::MessageMap<CMainOptions> CMainOptions::kMessageMap = {
    MapCommand(res::kSheetOk, &CMainOptions::OnOkButton),
    MapCommand(res::kSheetCancel, &CMainOptions::OnCancelButton),
    MapCommand(res::kSheetApply, &CMainOptions::OnApplyButton),
};

CMainOptions::CMainOptions(HWND parent, int initialPage, CSettings& settings, COptionsHost& host)
    : Dialog(res::kOptionsSheet, parent),
      settings_(settings),
      host_(host),
      aboutPage_(),
      generalPage_(settings),
      tabs_(),
      initialPage_(initialPage),
      icon_(LoadIcon(nullptr, res::kProgramIcon)),
      transitionPage_(settings) {
  BindMessageMap(kMessageMap);
}

CMainOptions::~CMainOptions() = default;

BOOL CMainOptions::OnInitDialog() {
  Dialog::OnInitDialog();
  SetForegroundWindow(Handle());
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  tabs_.SubclassDlgItem(res::kSheetTabs, Handle());
  tabs_.AddPage(&generalPage_, res::kGeneralPage, "&Options");
  tabs_.AddPage(&transitionPage_, res::kTransitionPage, "&Transition");
  tabs_.AddPage(&aboutPage_, res::kAboutPage, "&About");
  tabs_.CreatePages();
  tabs_.SetActivePage(initialPage_);
  // Disabled last, so an enable that happens while the pages are set up does not last.
  EnableWindow(GetDlgItem(Handle(), res::kSheetApply), FALSE);
  return TRUE;
}

void CMainOptions::EnableApply() { EnableWindow(GetDlgItem(Handle(), res::kSheetApply), TRUE); }

void CMainOptions::OnOkButton() {
  if (Apply()) EndDialog(IDOK);
}

void CMainOptions::OnCancelButton() { EndDialog(IDCANCEL); }

// Stops at the first page that fails, in tab order. Pages before it have already been read into
// their own fields, but no setting has changed yet.
bool CMainOptions::ReadPages() {
  for (int index = 0; index < tabs_.Count(); ++index) {
    platform::user::Dialog* page = tabs_.Page(index);
    if (page->UpdateData(TRUE)) continue;
    const HWND field = page->FailedControl();
    tabs_.SetActivePage(index);  // the field may sit on a page that is not shown
    if (field) SetFocus(field);
    return false;
  }
  return true;
}

bool CMainOptions::Apply() {
  if (!ReadPages()) return false;
  SheetChoices choices;
  choices.ticked = transitionPage_.TickedStates();
  choices.transitionTime = transitionPage_.TransitionTime();
  choices.page = generalPage_.Read();
  ApplySheetChoices(settings_, host_, choices);
  // Pages and settings agree again, so Apply waits for the next change.
  EnableWindow(GetDlgItem(Handle(), res::kSheetApply), FALSE);
  return true;
}

CMainOptions* TheOpenOptionsSheet() { return g_openSheet; }

bool OpenOptionsSheet(CSettings& settings, COptionsHost& host, int initialPage) {
  // The exchange tests and sets the flag in one step, so of two callers only one can see false and
  // go on.
  if (host.OptionsOpen().exchange(true)) return false;
  CMainOptions sheet(nullptr, initialPage, settings, host);
  host.AbortHeavyTransition();
  g_openSheet = &sheet;
  sheet.DoModal();
  // Cleared before the sheet leaves scope, so that no page lookup can reach a destroyed sheet.
  g_openSheet = nullptr;
  host.OptionsOpen() = false;
  return true;
}
