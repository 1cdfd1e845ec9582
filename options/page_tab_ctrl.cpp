/*
 * Runs a tab control whose pages are child dialogs. AddPage only records a page; CreatePages later
 * makes the windows and tabs, so pages must be added before it runs. After that current_ names the
 * visible page, and a switch hides the old page, moves current_, then shows and focuses the new
 * one. A switch can start from a click, from the reflected TCN_SELCHANGE or from a caller of
 * SetActivePage.
 */
#include "options/page_tab_ctrl.h"

#include "platform/user/controls.h"

using platform::user::MapMessage;

const platform::user::MessageMap<CPageTabCtrl> CPageTabCtrl::kMessageMap = {
    MapMessage(WM_LBUTTONDOWN, &CPageTabCtrl::OnLButtonDown),
    MapMessage(WM_SETFOCUS, &CPageTabCtrl::OnSetFocus),
    MapMessage(OCM_NOTIFY, &CPageTabCtrl::OnReflectedNotify),
};

CPageTabCtrl::CPageTabCtrl() { BindMessageMap(kMessageMap); }

void CPageTabCtrl::AddPage(platform::user::Dialog* page, UINT dialogId, LPCSTR title) {
  if (count_ >= kMaxPages) return;
  titles_[count_] = title;
  dialogIds_[count_] = dialogId;
  pages_[count_] = page;
  ++count_;
}

void CPageTabCtrl::CreatePages() {
  for (int i = 0; i < count_; ++i) {
    pages_[i]->Create(Handle());
    TCITEM item{};
    item.mask = TCIF_TEXT;
    // AddPage kept just the pointer, so the title must live until here. TCITEM also serves for
    // reading text back, hence the cast; inserting does not write to it.
    item.pszText = const_cast<LPSTR>(titles_[i]);
    SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  ShowOnly(0);
  LayoutPages();
}

void CPageTabCtrl::LayoutPages() {
  RECT client{};
  RECT tab{};
  GetClientRect(Handle(), &client);
  SendMessage(TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  for (int i = 0; i < count_; ++i) {
    const UINT visibility = i == 0 ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    // With a client area of 400 by 300 and a first tab at left 2, bottom 22, a page sits at (2,
    // 23) and measures 396 by 275, which leaves 2 pixels free at the right and below.
    SetWindowPos(pages_[i]->Handle(), HWND_TOP, tab.left, tab.bottom + 1, client.right - tab.left - 2,
                 client.bottom - tab.bottom - 3, visibility);
  }
}

int CPageTabCtrl::SetActivePage(int index) {
  if (index < 0 || index >= count_) return -1;
  if (index == current_) return current_;
  const int previous = current_;
  ShowWindow(pages_[current_]->Handle(), SW_HIDE);
  current_ = index;
  ShowWindow(pages_[current_]->Handle(), SW_SHOW);
  SetFocus(pages_[current_]->Handle());
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not call back into SetActivePage.
  SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  return previous;
}

void CPageTabCtrl::ShowOnly(int index) {
  for (int i = 0; i < count_; ++i) ShowWindow(pages_[i]->Handle(), i == index ? SW_SHOW : SW_HIDE);
}

// The default handling may select another tab; the page of the tab with the focus follows.
LRESULT CPageTabCtrl::OnLButtonDown(WPARAM keys, LPARAM position) {
  const LRESULT result = DefaultProc(WM_LBUTTONDOWN, keys, position);
  const int focused = static_cast<int>(SendMessage(TCM_GETCURFOCUS));
  // When the default handling has already switched pages through TCN_SELCHANGE, focused equals
  // current_ and the switch is not repeated.
  if (focused >= 0 && focused < count_ && focused != current_) {
    ShowWindow(pages_[current_]->Handle(), SW_HIDE);
    current_ = focused;
    ShowWindow(pages_[current_]->Handle(), SW_SHOW);
    SetFocus(pages_[current_]->Handle());
  }
  return result;
}

LRESULT CPageTabCtrl::OnSetFocus(WPARAM, LPARAM) {
  if (current_ < count_ && pages_[current_]) SetFocus(pages_[current_]->Handle());
  return 0;
}

LRESULT CPageTabCtrl::OnReflectedNotify(WPARAM, LPARAM header) {
  const auto* notice = reinterpret_cast<const NMHDR*>(header);
  if (notice->code == TCN_SELCHANGE) SetActivePage(static_cast<int>(SendMessage(TCM_GETCURSEL)));
  return 0;  // TCN_SELCHANGING: allowed
}
