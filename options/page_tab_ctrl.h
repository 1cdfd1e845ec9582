// The options sheet's tab control: up to 16 pages, each a child dialog of the control, one
// shown at a time below the row of tabs.
#pragma once

#include <array>

#include "platform/user/dialog.h"

class CPageTabCtrl : public platform::user::Window {
 public:
  static constexpr int kMaxPages = 16;

  CPageTabCtrl();

  // Appends a page while fewer than 16 are held; otherwise does nothing.
  void AddPage(platform::user::Dialog* page, UINT dialogId, LPCSTR title);
  // Creates every page as a child of the control, one tab per page, page 0 shown.
  void CreatePages();
  // Places every page below the tabs; page 0 is shown, the others hidden.
  void LayoutPages();
  // -1 for an index outside the pages, the current index when `index` is current; otherwise
  // shows page `index` (focus and tab too) and answers the previous index.
  int SetActivePage(int index);

  int Count() const { return count_; }
  int Current() const { return current_; }
  platform::user::Dialog* Page(int index) const { return index >= 0 && index < count_ ? pages_[index] : nullptr; }

 private:
  LRESULT OnLButtonDown(WPARAM keys, LPARAM position);
  LRESULT OnSetFocus(WPARAM, LPARAM);
  LRESULT OnReflectedNotify(WPARAM, LPARAM header);
  void ShowOnly(int index);

  std::array<LPCSTR, kMaxPages> titles_{};
  std::array<UINT, kMaxPages> dialogIds_{};
  std::array<platform::user::Dialog*, kMaxPages> pages_{};  // not owned
  int count_ = 0;
  int current_ = 0;

  static const platform::user::MessageMap<CPageTabCtrl> kMessageMap;
};
