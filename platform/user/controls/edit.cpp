// Single-line edits: the text (kept by the window), its limit for typing, EN_CHANGE.
#include "platform/user/controls/control.h"

namespace platform::user {
namespace {

constexpr int kDefaultTextLimit = 30000;

class Edit : public Control {
 public:
  bool Handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_SETTEXT:
        // The text is set whatever the limit; the parent hears of every change.
        result = DefWindowProc(self, message, wParam, lParam);
        NotifyParent(self, EN_CHANGE);
        return true;
      case EM_SETLIMITTEXT:
        limit_ = wParam == 0 ? kDefaultTextLimit : static_cast<int>(wParam);
        result = 0;
        return true;
      case EM_GETLIMITTEXT:
        result = limit_;
        return true;
      default:
        return false;
    }
  }

  void Describe(ControlState& state) const override { state.textLimit = limit_; }
  int Limit() const { return limit_; }

 private:
  int limit_ = kDefaultTextLimit;
};

}  // namespace

std::unique_ptr<Control> MakeEdit() { return std::make_unique<Edit>(); }

}  // namespace platform::user
