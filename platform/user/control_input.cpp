// User input on the dialog controls.
#include "platform/user/control_input.h"

#include "platform/user/controls.h"
#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

// Turns user actions on a dialog into messages, so that the controls change their own state and
// the parent hears of it. Functions that take an id do nothing when the control is missing or
// disabled. The list functions also notify the parent themselves, since the messages that set a
// selection or a check send no notification. Nothing is stored here: state stays with the
// controls, the focus and the pointer.
bool Usable(HWND control) { return control && IsWindowEnabled(control); }

// The right and bottom edges are outside: a width of 0 to 10 holds x = 9 but not 10, so touching
// windows never both claim a point.
bool Inside(const RECT& rect, POINT at) {
  return at.x >= rect.left && at.x < rect.right && at.y >= rect.top && at.y < rect.bottom;
}

// The deepest visible window under a screen point, starting at `window`.
HWND WindowAt(HWND window, POINT screen) {
  // Where siblings overlap, the first visible one in creation order wins.
  for (HWND child : ChildrenOf(window)) {
    RECT place{};
    if (IsWindowVisible(child) && GetWindowScreenRect(child, &place) && Inside(place, screen)) {
      return WindowAt(child, screen);
    }
  }
  return window;
}

}  // namespace

void ClickButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (Usable(button)) SendMessage(button, BM_CLICK, 0, 0);
}

void ClickStatic(HWND dialog, int id) {
  HWND label = GetDlgItem(dialog, id);
  if (Usable(label)) SendMessage(label, WM_LBUTTONDOWN, 0, 0);
}

void TypeText(HWND dialog, int id, const std::string& text) {
  HWND edit = GetDlgItem(dialog, id);
  if (!Usable(edit)) return;
  SetFocus(edit);
  const auto limit = static_cast<std::size_t>(SendMessage(edit, EM_GETLIMITTEXT, 0, 0));
  // Cut here because the edit takes a WM_SETTEXT of any length; with a limit of 3, "12345" becomes
  // "123". The edit itself sends EN_CHANGE.
  SetWindowText(edit, text.substr(0, limit).c_str());
}

void ChooseComboItem(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  if (!Usable(list) || index < 0 || index >= SendMessage(list, CB_GETCOUNT, 0, 0)) return;
  if (SendMessage(list, CB_GETCURSEL, 0, 0) == index) return;
  SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  NotifyParent(list, CBN_SELCHANGE);
}

void SelectListItem(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  if (!Usable(list) || index < 0 || index >= SendMessage(list, LB_GETCOUNT, 0, 0)) return;
  SetFocus(list);
  if (SendMessage(list, LB_GETCURSEL, 0, 0) == index) return;
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  if (GetWindowLong(list, GWL_STYLE) & LBS_NOTIFY) NotifyParent(list, LBN_SELCHANGE);
}

void ToggleListCheck(HWND dialog, int id, int index) {
  HWND list = GetDlgItem(dialog, id);
  // -1 stands for a missing list as well as an index outside it, so both stop below.
  const LRESULT check = list ? SendMessage(list, CLB_GETCHECK, static_cast<WPARAM>(index), 0) : -1;
  if (!Usable(list) || check < 0) return;
  SendMessage(list, CLB_SETCHECK, static_cast<WPARAM>(index), check ? 0 : 1);
  NotifyParent(list, CLBN_CHKCHANGE);
}

void StepUpDown(HWND dialog, int id, bool up) {
  HWND upDown = GetDlgItem(dialog, id);
  // Two arguments select the overload that takes the control's own window, not this function.
  if (Usable(upDown)) StepUpDown(upDown, up);
}

void ClickTab(HWND dialog, int id, int index) {
  HWND tabs = GetDlgItem(dialog, id);
  RECT tab{};
  if (!Usable(tabs) || !SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) {
    return;
  }
  // A tab from 10 to 50 is clicked at x = 30.
  const auto x = static_cast<WORD>((tab.left + tab.right) / 2);
  const auto y = static_cast<WORD>((tab.top + tab.bottom) / 2);
  SendMessage(tabs, WM_LBUTTONDOWN, 0, MAKELONG(x, y));
}

void PressEscape(HWND dialog) {
  SendMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

void PressCloseBox(HWND dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); }

void MovePointer(HWND topLevel, POINT screen) {
  SetCursorPos(screen.x, screen.y);
  HWND under = WindowAt(topLevel, screen);
  // Climbs until a window answers or the first non-child window has been asked; wParam keeps
  // naming the deepest window.
  for (HWND at = under; at; at = (GetWindowLong(at, GWL_STYLE) & WS_CHILD) ? GetParent(at) : nullptr) {
    if (SendMessage(at, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELONG(1, WM_MOUSEMOVE))) return;
  }
  SetCursor(nullptr);
}

}  // namespace platform::user
