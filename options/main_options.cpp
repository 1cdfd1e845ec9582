#include "options/main_options.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "settings/settings.h"
#include "platform/user/controls.h"
#include "platform/user/resources.h"
#include "res/resource_ids.h"

using platform::user::MapCommand;

namespace {

CMainOptions* g_openSheet = nullptr;  // main thread only

constexpr const char* kMenuMessageName = "Quorrel_Menu";
// "Quorrel_Menu" commands of the sheet.
constexpr WPARAM kToggleAutoMove = 1;
constexpr WPARAM kFitImage = 3;
constexpr WPARAM kFullSize = 4;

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
  EnableWindow(GetDlgItem(Handle(), res::kSheetApply), FALSE);
  return TRUE;
}

void CMainOptions::EnableApply() { EnableWindow(GetDlgItem(Handle(), res::kSheetApply), TRUE); }

void CMainOptions::OnOkButton() {
  if (Apply()) EndDialog(IDOK);
}

void CMainOptions::OnCancelButton() { EndDialog(IDCANCEL); }

void CMainOptions::PostMenuCommand(WPARAM code) const {
  ::PostMessage(host_.MainWindow(), RegisterWindowMessage(kMenuMessageName), code, 0);
}

void CMainOptions::ApplyAlwaysActive(bool on) {
  CSettings::PublishFlag(settings_names::kAlwaysActiveMutex, settings_.alwaysActiveMutex, on);
  if (on && !host_.AutoMoveRunning()) host_.ResumeAutoMoveOnce();
  settings_.alwaysActive = on;
}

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
  const std::vector<bool> ticked = transitionPage_.TickedStates();
  std::array<bool, kTransitionListWords> states{};
  const std::size_t count = std::min(ticked.size(), states.size());
  std::copy_n(ticked.begin(), count, states.begin());
  settings_.SaveTransitionList(std::span<const bool>(states.data(), count));
  if (transitionPage_.TransitionTime() != settings_.transitionTime) {
    settings_.transitionTime = transitionPage_.TransitionTime();
    CSettings::WriteSettingDword(settings_names::kTransitionTime, settings_.transitionTime);
  }
  const COptions::Choices page = generalPage_.Read();
  settings_.interval = page.interval;
  if ((page.autoMove != 0) != settings_.autoMove) PostMenuCommand(kToggleAutoMove);
  if ((page.alwaysActive != 0) != settings_.alwaysActive) ApplyAlwaysActive(page.alwaysActive != 0);
  if ((page.runAtStartup != 0) != settings_.runAtStartup) settings_.SetRunAtStartup(page.runAtStartup != 0);
  if (page.fit != settings_.fit) PostMenuCommand(page.fit == 1 ? kFitImage : kFullSize);
  settings_.order = page.order;
  settings_.position = page.position;
  settings_.intervalUnit = page.intervalUnit;
  settings_.options = (settings_.alwaysActive ? kOptionAlwaysActive : 0) | (page.autoMove ? kOptionAutoMove : 0) |
                      (settings_.runAtStartup ? kOptionRunAtStartup : 0) |
                      (settings_.transitionsOn ? kOptionTransitions : 0);
  if (!EqualIgnoringCase(page.folder.c_str(), settings_.folder)) {
    const std::size_t length = std::min(page.folder.size(), sizeof settings_.folder - 1);
    page.folder.copy(settings_.folder, length);
    settings_.folder[length] = '\0';
    host_.ScanFolder(settings_.folder);
    CSettings::WriteSettingString(settings_names::kFolder, settings_.folder);
  }
  CSettings::WriteSettingDword(settings_names::kInterval, static_cast<DWORD>(settings_.interval.Get()));
  CSettings::WriteSettingDword(settings_names::kIntervalUnit, static_cast<DWORD>(settings_.intervalUnit.Get()));
  CSettings::WriteSettingDword(settings_names::kFit, static_cast<DWORD>(page.fit));
  CSettings::WriteSettingDword(settings_names::kOrder, static_cast<DWORD>(settings_.order.Get()));
  CSettings::WriteSettingDword(settings_names::kPosition, static_cast<DWORD>(settings_.position.Get()));
  CSettings::WriteSettingDword(settings_names::kOptions, settings_.options);
  EnableWindow(GetDlgItem(Handle(), res::kSheetApply), FALSE);
  return true;
}

CMainOptions* TheOpenOptionsSheet() { return g_openSheet; }

bool OpenOptionsSheet(CSettings& settings, COptionsHost& host, int initialPage) {
  if (host.OptionsOpen().exchange(true)) return false;
  CMainOptions sheet(nullptr, initialPage, settings, host);
  host.AbortHeavyTransition();
  g_openSheet = &sheet;
  sheet.DoModal();
  g_openSheet = nullptr;
  host.OptionsOpen() = false;
  return true;
}
