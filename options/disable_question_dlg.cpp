/*
 * Centres the question on the screen as it opens and turns the pressed button into a stored
 * answer. Both buttons go through StoreAnswer before EndDialog, Yes with 1 and No with 0, so the
 * check box is read before the dialog ends.
 */
#include "options/disable_question_dlg.h"

#include "settings/settings.h"
#include "platform/user/system_params.h"

const platform::user::MessageMap<CDisableQuestionDlg> CDisableQuestionDlg::kMessageMap = {
    platform::user::MapCommand(kDisableQuestionYes, &CDisableQuestionDlg::OnYes),
    platform::user::MapCommand(kDisableQuestionNo, &CDisableQuestionDlg::OnNo),
};

CDisableQuestionDlg::CDisableQuestionDlg(CSettings& settings) : Dialog(kDisableQuestionTemplate), settings_(settings) {
  BindMessageMap(kMessageMap);
}

BOOL CDisableQuestionDlg::OnInitDialog() {
  BOOL focus = Dialog::OnInitDialog();
  CentreOnScreen();
  return focus;
}

// On a screen 1024 wide, a dialog 300 wide goes to x = (1024 - 300) >> 1 = 362. If either query
// fails, the dialog stays where it is.
void CDisableQuestionDlg::CentreOnScreen() {
  RECT place{};
  DEVMODE mode{};
  if (!GetWindowRect(Handle(), &place) || !EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return;
  const LONG width = place.right - place.left;
  const LONG height = place.bottom - place.top;
  // Halved with an arithmetic shift: a dialog wider than the screen goes left of it.
  const LONG x = (static_cast<LONG>(mode.dmPelsWidth) - width) >> 1;
  const LONG y = (static_cast<LONG>(mode.dmPelsHeight) - height) >> 1;
  MoveWindow(Handle(), x, y, width, height, TRUE);
}

void CDisableQuestionDlg::StoreAnswer(DWORD disable) {
  dontAskAgain = SendDlgItemMessage(Handle(), kDisableQuestionDontAsk, kButtonGetCheck, 0, 0) == kButtonChecked ? 1 : 0;
  if (dontAskAgain) {
    settings_.asked = true;
    CSettings::WriteSettingDword(settings_names::kAsked, 1);
    CSettings::WriteSettingDword(settings_names::kDisableMe, disable);
  } else {
    // Without the tick only the flag in memory changes; nothing is written, so this answer is not
    // kept.
    settings_.asked = false;
  }
}

void CDisableQuestionDlg::OnYes() {
  StoreAnswer(1);
  EndDialog(IDOK);
}

void CDisableQuestionDlg::OnNo() {
  StoreAnswer(0);
  EndDialog(IDCANCEL);
}
