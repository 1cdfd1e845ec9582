// List boxes, also in the check list form: strings in the order added, one selection, and a
// check state per item.
#include <cstring>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

// Keeps the strings, one check state per string and a single selection, and answers the LB_ and
// CLB_ messages from them. Strings and checks grow and empty together, so one index serves both.
// Checks and selection are independent: changing one leaves the other alone. The parent is not
// notified from here; the sender does that when it acts for the user.
class ListBox : public Control {
 public:
  bool Handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // Signed narrowing turns a wParam of -1 into index -1, which Contains rejects.
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case LB_ADDSTRING:
        items_.emplace_back(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        // Each new item starts unchecked; without this entry the check messages would index past
        // the end of checks_.
        checks_.push_back(0);
        result = static_cast<LRESULT>(items_.size() - 1);
        return true;
      case LB_RESETCONTENT:
        items_.clear();
        checks_.clear();
        selection_ = -1;
        result = 0;
        return true;
      case LB_GETCOUNT:
        result = static_cast<LRESULT>(items_.size());
        return true;
      case LB_SETCURSEL:
        // Outside the list (and -1) clears the selection; both answer LB_ERR.
        selection_ = Contains(index) ? index : -1;
        result = Contains(index) ? index : LB_ERR;
        return true;
      case LB_GETCURSEL:
        result = selection_;
        return true;
      case LB_GETTEXTLEN:
        result = Contains(index) ? static_cast<LRESULT>(items_[index].size()) : LB_ERR;
        return true;
      case LB_GETTEXT:
        if (!Contains(index)) {
          result = LB_ERR;
        } else {
          // Copies the terminator too: after LB_GETTEXTLEN answers 3, the buffer must hold 4
          // bytes.
          std::memcpy(reinterpret_cast<char*>(lParam), items_[index].c_str(), items_[index].size() + 1);
          result = static_cast<LRESULT>(items_[index].size());
        }
        return true;
      case CLB_SETCHECK:
        // Any non-zero lParam is stored as 1; an index outside the list is ignored, and the answer
        // is 0 either way.
        if (Contains(index)) checks_[index] = lParam != 0 ? 1 : 0;
        result = 0;
        return true;
      case CLB_GETCHECK:
        result = Contains(index) ? checks_[index] : -1;
        return true;
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override {
    state.items = items_;
    state.itemChecks = checks_;
    state.selection = selection_;
  }

 private:
  bool Contains(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

  std::vector<std::string> items_;
  std::vector<int> checks_;
  int selection_ = -1;
};

}  // namespace

std::unique_ptr<Control> MakeListBox() { return std::make_unique<ListBox>(); }

}  // namespace platform::user
