// Drop-down lists: strings in the order added and one selection.
#include <cstring>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

// Keeps a drop-down list's strings and selection in memory and answers the CB_ messages sent to
// its window. Indexes are positions in the order added, and the selection is -1 or a valid index.
// No message here notifies the parent; whoever acts for the user sends CBN_SELCHANGE.
class ComboBox : public Control {
 public:
  bool Handle(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // Narrowed through a signed type so that a wParam of -1 arrives as -1 and counts as outside
    // the list.
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
      case CB_ADDSTRING:
        items_.emplace_back(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        result = static_cast<LRESULT>(items_.size() - 1);
        return true;
      case CB_RESETCONTENT:
        items_.clear();
        selection_ = -1;
        result = 0;
        return true;
      case CB_GETCOUNT:
        result = static_cast<LRESULT>(items_.size());
        return true;
      case CB_SETCURSEL:
        // An index outside the list leaves no selection and answers CB_ERR.
        selection_ = Contains(index) ? index : -1;
        result = Contains(index) ? index : CB_ERR;
        return true;
      case CB_GETCURSEL:
        result = selection_;
        return true;
      case CB_GETLBTEXT:
        if (!Contains(index)) {
          result = CB_ERR;
        } else {
          // The terminator is copied but not counted: "abc" writes 4 bytes and answers 3, so the
          // caller's buffer needs room for one more than the answer.
          std::memcpy(reinterpret_cast<char*>(lParam), items_[index].c_str(), items_[index].size() + 1);
          result = static_cast<LRESULT>(items_[index].size());
        }
        return true;
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override {
    state.items = items_;
    state.selection = selection_;
  }

 private:
  bool Contains(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }

  std::vector<std::string> items_;
  int selection_ = -1;
};

}  // namespace

std::unique_ptr<Control> MakeComboBox() { return std::make_unique<ComboBox>(); }

}  // namespace platform::user
