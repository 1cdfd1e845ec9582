// Data exchange between a dialog's fields and its controls, with the checks that go with it.
// A dialog's DoDataExchange lists its fields in order; UpdateData runs it one way or the other.
// When a check fails while reading the controls, the platform's validation message is shown,
// the focus goes to the failing control, and the fields after it keep their values.
#pragma once

#include <string>

#include "platform/user/user.h"

namespace platform::user {

class DataExchange {
 public:
  DataExchange(HWND dialog, bool saveAndValidate) : dialog_(dialog), saving_(saveAndValidate) {}

  bool Saving() const { return saving_; }
  bool Failed() const { return failed_; }
  HWND Dialog() const { return dialog_; }
  // The control that the last exchange was about; the checks after it refer to it.
  HWND PrepareControl(int id);
  HWND LastControl() const { return lastControl_; }
  // Shows `text` as the validation message, moves the focus to the last control and stops
  // the rest of the exchange.
  void Fail(const std::string& text);

 private:
  HWND dialog_;
  bool saving_;
  bool failed_ = false;
  HWND lastControl_ = nullptr;
};

// Caption of the validation messages: the program's title.
void SetApplicationTitle(const std::string& title);
std::string ApplicationTitle();

void DDX_Text(DataExchange& exchange, int id, std::string& value);
// "Please enter an integer." when the text is no integer.
void DDX_Text(DataExchange& exchange, int id, int& value);
// Writing sets the edit's text limit; reading refuses a longer text with
// "Please enter no more than %1 characters.".
void DDV_MaxChars(DataExchange& exchange, const std::string& value, int count);
// Reading refuses a value outside the range with "Please enter an integer between %1 and %2.".
void DDV_MinMaxInt(DataExchange& exchange, int value, int minimum, int maximum);
// Check box state 0/1 (2 for an indeterminate box).
void DDX_Check(DataExchange& exchange, int id, int& value);
// The index of the checked button in the radio group that starts at `id`; -1 when none.
void DDX_Radio(DataExchange& exchange, int id, int& value);
// The selected index of a drop-down list; -1 when none.
void DDX_CBIndex(DataExchange& exchange, int id, int& value);

// Sets the text only when it differs, so an unchanged field causes no change notification.
void SetWindowTextIfChanged(HWND window, const std::string& text);

}  // namespace platform::user
