// The up-down control: a position inside a range, an optional buddy window whose text shows
// the position (UDS_SETBUDDYINT), and the arrow steps with UDN_DELTAPOS and WM_VSCROLL.
#include <algorithm>
#include <string>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

class UpDown : public Control {
 public:
  bool Handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_CREATE:
        if (GetWindowLong(self, GWL_STYLE) & UDS_AUTOBUDDY) AttachBuddy(self, PreviousSibling(self));
        return false;
      case UDM_SETRANGE:
        upper_ = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        lower_ = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        result = 0;
        return true;
      case UDM_GETRANGE:
        result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_)));
        return true;
      case UDM_SETPOS:
        result = SetPosition(self, static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))));
        return true;
      case UDM_GETPOS:
        result = GetPosition(self);
        return true;
      case UDM_SETBUDDY: {
        HWND previous = buddy_;
        AttachBuddy(self, reinterpret_cast<HWND>(wParam));
        result = reinterpret_cast<LRESULT>(previous);
        return true;
      }
      case UDM_GETBUDDY:
        result = reinterpret_cast<LRESULT>(buddy_);
        return true;
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override {
    state.lower = lower_;
    state.upper = upper_;
    state.position = position_;
    state.buddy = buddy_;
  }

  // One arrow step as the user makes it: the position is first read back from the buddy,
  // the parent may refuse the step (UDN_DELTAPOS), then the position and the buddy's text
  // change and the parent gets WM_VSCROLL. At the end of the range nothing happens.
  void Step(HWND self, bool up) {
    GetPosition(self);
    const int direction = upper_ >= lower_ ? 1 : -1;
    const int delta = up ? direction : -direction;
    const int next = position_ + delta;
    if (next < std::min(lower_, upper_) || next > std::max(lower_, upper_)) return;
    NMUPDOWN change{};
    change.iPos = position_;
    change.iDelta = delta;
    if (NotifyParent(self, UDN_DELTAPOS, change.hdr) != 0) return;
    SetPosition(self, next);
    HWND parent = GetParent(self);
    SendMessage(parent, WM_VSCROLL, MAKELONG(SB_THUMBPOSITION, static_cast<WORD>(position_)),
                reinterpret_cast<LPARAM>(self));
    SendMessage(parent, WM_VSCROLL, MAKELONG(SB_ENDSCROLL, static_cast<WORD>(position_)),
                reinterpret_cast<LPARAM>(self));
  }

 private:
  static HWND PreviousSibling(HWND self) {
    HWND previous = nullptr;
    for (HWND sibling : ChildrenOf(GetParent(self))) {
      if (sibling == self) break;
      previous = sibling;
    }
    return previous;
  }

  int Clamp(int value) const { return std::clamp(value, std::min(lower_, upper_), std::max(lower_, upper_)); }

  // With UDS_ALIGNRIGHT the control sits on the buddy's right edge, which gives up that width.
  void AttachBuddy(HWND self, HWND buddy) {
    buddy_ = buddy;
    if (!buddy || !(GetWindowLong(self, GWL_STYLE) & UDS_ALIGNRIGHT)) return;
    RECT mine{};
    RECT theirs{};
    GetWindowRect(self, &mine);
    GetWindowRect(buddy, &theirs);
    const int width = mine.right - mine.left;
    const int buddyWidth = std::max(0, static_cast<int>(theirs.right - theirs.left) - width + 2);
    MoveWindow(buddy, theirs.left, theirs.top, buddyWidth, theirs.bottom - theirs.top, TRUE);
    MoveWindow(self, theirs.left + buddyWidth - 2, theirs.top, width, theirs.bottom - theirs.top, TRUE);
  }

  LRESULT SetPosition(HWND self, int value) {
    const int previous = position_;
    position_ = Clamp(value);
    if (buddy_ && (GetWindowLong(self, GWL_STYLE) & UDS_SETBUDDYINT)) {
      SetWindowText(buddy_, std::to_string(position_).c_str());
    }
    return previous;
  }

  // With a number buddy the position is what its text says (kept inside the range); text
  // that is no number leaves the position and sets the high word.
  LRESULT GetPosition(HWND self) {
    if (buddy_ && (GetWindowLong(self, GWL_STYLE) & UDS_SETBUDDYINT)) {
      int value = 0;
      if (!ParseInteger(WindowTextOf(buddy_), value)) return MAKELONG(static_cast<WORD>(position_), 1);
      position_ = Clamp(value);
    }
    return MAKELONG(static_cast<WORD>(position_), 0);
  }

  int lower_ = 100;  // the platform's range before UDM_SETRANGE: 100 down to 0
  int upper_ = 0;
  int position_ = 0;
  HWND buddy_ = nullptr;
};

}  // namespace

std::unique_ptr<Control> MakeUpDown() { return std::make_unique<UpDown>(); }

void StepUpDown(HWND control, bool up) {
  if (auto* upDown = FindControlOf<UpDown>(control)) upDown->Step(control, up);
}

}  // namespace platform::user
