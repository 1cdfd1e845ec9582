// Field exchange with controls and the validation messages.
#include "platform/user/data_exchange.h"

#include <algorithm>
#include <mutex>

#include "platform/user/controls.h"
#include "platform/user/controls/control.h"
#include "platform/user/message_box.h"

namespace platform::user {
namespace {

// Moves a dialog's values between fields and controls, in the direction the exchange was made for.
// Each DDX function looks up its control by id, which also makes it the control that a following
// DDV check refers to, so a check must come directly after its own field. The first failure sets a
// flag that turns the remaining calls into no-ops. The caption of the failure message is a
// process-wide title kept behind a mutex.
struct TitleSlot {
  std::mutex lock;  // guards `title`
  std::string title = "Error";
};

TitleSlot& Title() {
  static TitleSlot* slot = new TitleSlot();  // outlives every static destructor
  return *slot;
}

// "%1" and "%2" of a message replaced by the values.
std::string Format(std::string text, const std::string& first, const std::string& second = "") {
  // Only the first occurrence of each marker is replaced, and "%2" is searched for after `first`
  // is already in the text. With 1 and 10 the range message ends "between 1 and 10."
  if (auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, first);
  if (auto at = text.find("%2"); at != std::string::npos) text.replace(at, 2, second);
  return text;
}

}  // namespace

void SetApplicationTitle(const std::string& title) {
  std::lock_guard guard(Title().lock);
  Title().title = title;
}

std::string ApplicationTitle() {
  // The returned copy is made before the guard unlocks, so the caller's string is independent of
  // later title changes.
  std::lock_guard guard(Title().lock);
  return Title().title;
}

HWND DataExchange::PrepareControl(int id) {
  // A failed lookup is stored too: null replaces the previous control, so a later check cannot
  // blame the wrong one.
  lastControl_ = GetDlgItem(dialog_, id);
  return lastControl_;
}

void DataExchange::Fail(const std::string& text) {
  MessageBox(dialog_, text.c_str(), ApplicationTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
  if (lastControl_) SetFocus(lastControl_);
  failed_ = true;
}

void SetWindowTextIfChanged(HWND window, const std::string& text) {
  if (WindowTextOf(window) != text) SetWindowText(window, text.c_str());
}

void DDX_Text(DataExchange& exchange, int id, std::string& value) {
  if (exchange.Failed()) return;
  HWND control = exchange.PrepareControl(id);
  if (!control) return;
  if (exchange.Saving()) {
    value = WindowTextOf(control);
  } else {
    SetWindowTextIfChanged(control, value);
  }
}

void DDX_Text(DataExchange& exchange, int id, int& value) {
  if (exchange.Failed()) return;
  HWND control = exchange.PrepareControl(id);
  if (!control) return;
  if (!exchange.Saving()) {
    SetWindowTextIfChanged(control, std::to_string(value));
    return;
  }
  // Parsing goes into a local so that text which is no integer leaves the field's old value in
  // place.
  int parsed = 0;
  if (!ParseInteger(WindowTextOf(control), parsed)) {
    exchange.Fail("Please enter an integer.");
    return;
  }
  value = parsed;
}

void DDV_MaxChars(DataExchange& exchange, const std::string& value, int count) {
  if (exchange.Failed() || !exchange.LastControl()) return;
  if (!exchange.Saving()) {
    SendMessage(exchange.LastControl(), EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
    return;
  }
  // A length equal to `count` passes: with a count of 5, "abcde" is accepted and "abcdef" is
  // refused.
  if (static_cast<int>(value.size()) > count) {
    exchange.Fail(Format("Please enter no more than %1 characters.", std::to_string(count)));
  }
}

void DDV_MinMaxInt(DataExchange& exchange, int value, int minimum, int maximum) {
  if (exchange.Failed() || !exchange.Saving()) return;
  // Both bounds belong to the range: for 1 to 10, 10 passes and 11 fails.
  if (value < minimum || value > maximum) {
    exchange.Fail(Format("Please enter an integer between %1 and %2.", std::to_string(minimum),
                         std::to_string(maximum)));
  }
}

void DDX_Check(DataExchange& exchange, int id, int& value) {
  if (exchange.Failed()) return;
  HWND control = exchange.PrepareControl(id);
  if (!control) return;
  if (exchange.Saving()) {
    value = static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0));
  } else {
    SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(DataExchange& exchange, int id, int& value) {
  if (exchange.Failed()) return;
  HWND first = exchange.PrepareControl(id);
  if (!first) return;
  std::vector<HWND> siblings = ChildrenOf(GetParent(first));
  auto at = std::find(siblings.begin(), siblings.end(), first);
  // Reset first, so a group with no checked button reads as -1.
  if (exchange.Saving()) value = -1;
  int button = 0;
  for (auto it = at; it != siblings.end(); ++it) {
    // The group runs up to the next sibling with WS_GROUP; the first button is exempt because it
    // normally carries that style itself.
    if (it != at && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
    // Skipped siblings do not advance `button`: for radio, label, radio, the second radio has
    // index 1.
    if ((GetWindowLong(*it, GWL_STYLE) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
    if (exchange.Saving()) {
      if (SendMessage(*it, BM_GETCHECK, 0, 0) == BST_CHECKED) value = button;
    } else {
      // A value of -1 equals no index and so unchecks the whole group.
      SendMessage(*it, BM_SETCHECK, button == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++button;
  }
}

void DDX_CBIndex(DataExchange& exchange, int id, int& value) {
  if (exchange.Failed()) return;
  HWND control = exchange.PrepareControl(id);
  if (!control) return;
  if (exchange.Saving()) {
    value = static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0));
  } else {
    // A value of -1 arrives as an all-ones WPARAM, which clears the selection.
    SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(value)), 0);
  }
}

}  // namespace platform::user
