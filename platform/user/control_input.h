// The user's hand on the dialog controls: what a click, a typed text or a chosen list item
// does, by control id. Tests drive the virtual desktop's dialogs with these; the GUI
// realisation hands real input to the same functions, so both behave alike.
#pragma once

#include <string>

#include "platform/user/user.h"

namespace platform::user {

// A click on a button: check boxes and radio buttons change first, then BN_CLICKED.
void ClickButton(HWND dialog, int id);
// A click on a static with SS_NOTIFY: STN_CLICKED.
void ClickStatic(HWND dialog, int id);
// Replaces an edit's text as typing would: cut at the edit's limit, then EN_CHANGE.
void TypeText(HWND dialog, int id, const std::string& text);
// Chooses item `index` of a drop-down list: CBN_SELCHANGE when the selection changed.
void ChooseComboItem(HWND dialog, int id, int index);
// Selects item `index` of a list box: LBN_SELCHANGE (with LBS_NOTIFY) when it changed.
void SelectListItem(HWND dialog, int id, int index);
// Toggles the check box of item `index` of a check list (CLBN_CHKCHANGE); the selection stays.
void ToggleListCheck(HWND dialog, int id, int index);
// One arrow of an up-down control.
void StepUpDown(HWND dialog, int id, bool up);
// A left click in the middle of tab `index` of a tab control.
void ClickTab(HWND dialog, int id, int index);
// Escape in a dialog: WM_COMMAND IDCANCEL. The close box: WM_CLOSE.
void PressEscape(HWND dialog);
void PressCloseBox(HWND dialog);
// Moves the pointer to a screen point over `topLevel` and asks the window under it, then its
// parents, for the cursor (WM_SETCURSOR); nobody answering leaves the arrow (null).
void MovePointer(HWND topLevel, POINT screen);

}  // namespace platform::user
