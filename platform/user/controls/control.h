// Internal: the controls' common base, their table and the helpers every control uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/user/controls.h"

namespace platform::user {

class Control {
 public:
  virtual ~Control() = default;
  // True when the control took the message; `result` is then its answer. What it does not
  // take gets the default window handling (text, close).
  virtual bool Handle(HWND self, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
  // Adds what only this kind knows to a state read by ReadControlState.
  virtual void Describe(ControlState& state) const = 0;
};

// The control behind a window of one of the control classes, or null. Only the window's own
// thread uses the object.
Control* FindControl(HWND window);
template <class Kind>
Kind* FindControlOf(HWND window) {
  return dynamic_cast<Kind*>(FindControl(window));
}

// Sends WM_COMMAND with the control's id and `code` to its parent.
void NotifyParent(HWND control, UINT code);
// Sends WM_NOTIFY with `header` (its hwndFrom, idFrom and code filled here) to the parent.
LRESULT NotifyParent(HWND control, UINT code, NMHDR& header);
std::string WindowTextOf(HWND window);
// The children of `parent` in creation order.
std::vector<HWND> ChildrenOf(HWND parent);
// A decimal integer with optional blanks around it and an optional sign; false for anything
// else or a value outside 32 bits.
bool ParseInteger(const std::string& text, int& value);

std::unique_ptr<Control> MakeButton(DWORD style);
std::unique_ptr<Control> MakeEdit();
std::unique_ptr<Control> MakeStatic(HWND self);
std::unique_ptr<Control> MakeListBox();
std::unique_ptr<Control> MakeComboBox();
std::unique_ptr<Control> MakeUpDown();
std::unique_ptr<Control> MakeTabControl();

// The user's arrow step of an up-down control.
void StepUpDown(HWND control, bool up);

}  // namespace platform::user
