// Static texts and icons; with SS_NOTIFY a click reaches the parent as STN_CLICKED.
#include <cstdlib>

#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

class Static : public Control {
 public:
  explicit Static(UINT iconId) : iconId_(iconId) {}

  bool Handle(HWND self, UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message != WM_LBUTTONDOWN) return false;
    if (GetWindowLong(self, GWL_STYLE) & SS_NOTIFY) NotifyParent(self, STN_CLICKED);
    result = 0;
    return true;
  }

  void Describe(ControlState& state) const override { state.iconId = iconId_; }

 private:
  UINT iconId_;
};

// An icon static names its icon resource as "#number".
UINT IconOf(HWND self) {
  if ((GetWindowLong(self, GWL_STYLE) & 0x1F) != SS_ICON) return 0;
  std::string text = WindowTextOf(self);
  if (text.size() < 2 || text[0] != '#') return 0;
  return static_cast<UINT>(std::strtoul(text.c_str() + 1, nullptr, 10));
}

}  // namespace

std::unique_ptr<Control> MakeStatic(HWND self) { return std::make_unique<Static>(IconOf(self)); }

}  // namespace platform::user
