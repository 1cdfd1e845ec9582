// Buttons: push buttons, check boxes, radio buttons and group boxes.
#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

class Button : public Control {
 public:
  explicit Button(DWORD style) : type_(style & BS_TYPEMASK) {}

  bool Handle(HWND self, UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
    switch (message) {
      case BM_GETCHECK:
        result = check_;
        return true;
      case BM_SETCHECK:
        check_ = static_cast<int>(wParam);
        result = 0;
        return true;
      case BM_CLICK:
        Click(self);
        result = 0;
        return true;
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override { state.check = check_; }

 private:
  // A click as the user makes it: automatic boxes change their check first, then the parent
  // hears BN_CLICKED. A group box takes no clicks.
  void Click(HWND self) {
    if (type_ == BS_GROUPBOX || !IsWindowEnabled(self)) return;
    if (type_ == BS_AUTOCHECKBOX) check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type_ == BS_AUTORADIOBUTTON) CheckInGroup(self);
    NotifyParent(self, BN_CLICKED);
  }

  // Checks this radio button and clears the other automatic radio buttons of its group: the
  // run of siblings that starts at a WS_GROUP control and ends before the next one.
  static void CheckInGroup(HWND self) {
    std::vector<HWND> siblings = ChildrenOf(GetParent(self));
    std::size_t first = 0;
    std::size_t at = 0;
    for (; at < siblings.size() && siblings[at] != self; ++at) {
      if (GetWindowLong(siblings[at], GWL_STYLE) & WS_GROUP) first = at;
    }
    if (at == siblings.size()) return;
    if (GetWindowLong(self, GWL_STYLE) & WS_GROUP) first = at;
    for (std::size_t i = first; i < siblings.size(); ++i) {
      if (i > first && (GetWindowLong(siblings[i], GWL_STYLE) & WS_GROUP)) break;
      auto* button = FindControlOf<Button>(siblings[i]);
      if (button && button->type_ == BS_AUTORADIOBUTTON) {
        button->check_ = siblings[i] == self ? BST_CHECKED : BST_UNCHECKED;
      }
    }
  }

  DWORD type_;
  int check_ = BST_UNCHECKED;
};

}  // namespace

std::unique_ptr<Control> MakeButton(DWORD style) { return std::make_unique<Button>(style); }

}  // namespace platform::user
