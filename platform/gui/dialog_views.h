// Internal: the widgets that show the platform's dialogs and controls. Each widget mirrors one
// window's state (read from the control) and hands the user's input back to the control
// through platform/user/control_input.h. GUI thread only, but for BuildDialogViews.
#pragma once

#include "platform/user/user.h"

class wxWindow;

namespace platform::gui {

// The dialog builder of the GUI: the template's controls, then a widget for the dialog and
// each control, placed with the base units of the dialog's font. Called on the dialog's own
// thread; for a dialog of another thread than the GUI's, the widgets are made on the GUI thread
// soon after, and that dialog's run never waits for them.
bool BuildDialogViews(HWND dialog, UINT templateId);
// Brings every widget in line with its window; widgets of destroyed windows go.
void SyncAllViews();
wxWindow* FindView(HWND window);
// Forgets every widget (the toolkit is ending).
void DropAllViews();

}  // namespace platform::gui
