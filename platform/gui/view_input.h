// Internal: the user's input on a widget handed to its window through
// platform/user/control_input.h, the same functions the tests use. GUI thread only.
#pragma once

#include <utility>

#include "platform/user/user.h"

class wxMouseEvent;
class wxWindow;

namespace platform::gui {

// Whether the widgets are being brought in line with their windows: widget changes then are
// no user input.
bool ViewsSyncing();
// After the input: every widget in line with its window, and a platform loop waiting in the
// toolkit (a modal run) looks again at its state, which the input may have ended.
void AfterUserInput();

template <class Action>
void UserInput(Action action) {
  if (ViewsSyncing()) return;
  action();
  AfterUserInput();
}

// A window of another thread than the GUI's (a question that a watcher thread shows). Input to
// its dialog is posted, never sent: the GUI thread must not wait for a thread that may already
// have left its dialog's run and stopped reading messages.
bool OfOtherThread(HWND window);
HWND DialogOf(HWND control);
HWND TopLevelOf(HWND window);

// Input that a dialog of another thread takes too (posted to it).
void PressButton(HWND control, int id);
void PressEscapeIn(HWND dialog);
void PressCloseBoxOf(HWND dialog);

// Input that the platform hands to a control by sending: taken only on the GUI thread's own
// dialogs.
template <class Action>
void ControlInput(HWND control, Action action) {
  if (!OfOtherThread(control)) UserInput(std::move(action));
}

// The pointer over a window: the platform's cursor for it on the widget.
void AskForCursor(HWND window, wxWindow* widget, wxMouseEvent& event);

}  // namespace platform::gui
