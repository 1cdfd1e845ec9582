// The tab control: titles in a row of tabs along the top, the selected tab and the tab with
// the focus, TCN_SELCHANGING / TCN_SELCHANGE when the user picks another tab.
#include <cstring>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

// Tab metrics of this desktop, in pixels.
constexpr int kFirstTabLeft = 2;
constexpr int kTabTop = 2;
constexpr int kTabHeight = 20;
constexpr int kCharacterWidth = 6;
constexpr int kTabPadding = 12;

class TabControl : public Control {
 public:
  bool Handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case TCM_GETITEMCOUNT:
        result = static_cast<LRESULT>(titles_.size());
        return true;
      case TCM_INSERTITEM:
        result = Insert(index, reinterpret_cast<const TCITEM*>(lParam));
        return true;
      case TCM_GETITEMRECT:
        result = ItemRect(index, reinterpret_cast<RECT*>(lParam)) ? TRUE : FALSE;
        return true;
      case TCM_GETCURSEL:
        result = selection_;
        return true;
      case TCM_SETCURSEL: {
        if (!Contains(index)) {
          result = -1;
          return true;
        }
        result = selection_;
        selection_ = focus_ = index;
        return true;
      }
      case TCM_GETCURFOCUS:
        result = focus_;
        return true;
      case TCM_SETCURFOCUS:
        if (Contains(index)) focus_ = index;
        result = 0;
        return true;
      case WM_LBUTTONDOWN: {
        POINT at{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                 static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
        const int hit = HitTest(at);
        if (hit >= 0) Pick(self, hit);
        result = 0;
        return true;
      }
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override {
    state.items = titles_;
    state.selection = selection_;
  }

  // The user picks tab `index`: the parent may refuse (TCN_SELCHANGING answering TRUE);
  // otherwise the tab becomes selected and focused and the parent hears TCN_SELCHANGE.
  void Pick(HWND self, int index) {
    if (!Contains(index)) return;
    SetFocus(self);
    if (index == selection_) return;
    NMHDR header{};
    if (NotifyParent(self, TCN_SELCHANGING, header) != 0) return;
    selection_ = focus_ = index;
    NMHDR changed{};
    NotifyParent(self, TCN_SELCHANGE, changed);
  }

 private:
  bool Contains(int index) const { return index >= 0 && index < static_cast<int>(titles_.size()); }

  LRESULT Insert(int index, const TCITEM* item) {
    if (!item || index < 0) return -1;
    const std::size_t at = std::min(static_cast<std::size_t>(index), titles_.size());
    std::string title = (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "";
    titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(at), std::move(title));
    if (selection_ < 0) selection_ = focus_ = 0;
    else if (static_cast<int>(at) <= selection_) ++selection_, ++focus_;
    return static_cast<LRESULT>(at);
  }

  // Tabs are as wide as their title (without the mnemonic's ampersand) and sit side by side.
  bool ItemRect(int index, RECT* rect) const {
    if (!Contains(index) || !rect) return false;
    int left = kFirstTabLeft;
    for (int i = 0; i <= index; ++i) {
      std::string shown = titles_[i];
      std::erase(shown, '&');
      const int width = static_cast<int>(shown.size()) * kCharacterWidth + kTabPadding;
      if (i == index) *rect = RECT{left, kTabTop, left + width, kTabTop + kTabHeight};
      left += width;
    }
    return true;
  }

  int HitTest(POINT at) const {
    for (int i = 0; i < static_cast<int>(titles_.size()); ++i) {
      RECT tab{};
      ItemRect(i, &tab);
      if (at.x >= tab.left && at.x < tab.right && at.y >= tab.top && at.y < tab.bottom) return i;
    }
    return -1;
  }

  std::vector<std::string> titles_;
  int selection_ = -1;
  int focus_ = -1;
};

}  // namespace

std::unique_ptr<Control> MakeTabControl() { return std::make_unique<TabControl>(); }

}  // namespace platform::user
