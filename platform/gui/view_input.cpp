// The user's input on the widgets, handed to the platform's windows.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/view_input.h"

#include <wx/event.h>
#include <wx/window.h>

#include "platform/gui/dialog_views.h"
#include "platform/gui/resource_images.h"
#include "platform/kernel/kernel.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"

namespace platform::gui {

// Turns what the user does on a widget into input for the platform window behind it. The presses
// run inside UserInput, which drops them while the widgets are being synced and otherwise syncs
// them all afterwards. A window of the GUI thread is called directly; one of another thread gets a
// posted message instead, and its cursor is not asked for.
bool ViewsSyncing() {
  const DialogViews* views = RunningDialogViews();
  return views && views->Syncing();
}

void AfterUserInput() {
  if (DialogViews* views = RunningDialogViews()) views->SyncAll();
  // WM_NULL carries no work; it only wakes a message wait on this thread so that its loop tests
  // its condition again.
  PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

bool OfOtherThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId(); }

HWND DialogOf(HWND control) { return GetParent(control); }

// Climbs while the window has WS_CHILD, so a control on a page inside a dialog yields the outer
// dialog.
HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

void PressButton(HWND control, int id) {
  UserInput([&] {
    if (OfOtherThread(control)) {
      PostMessage(control, BM_CLICK, 0, 0);
    } else {
      platform::user::ClickButton(DialogOf(control), id);
    }
  });
}

void PressEscapeIn(HWND dialog) {
  UserInput([&] {
    if (OfOtherThread(dialog)) {
      PostMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    } else {
      platform::user::PressEscape(dialog);
    }
  });
}

void PressCloseBoxOf(HWND dialog) {
  UserInput([&] {
    if (OfOtherThread(dialog)) {
      PostMessage(dialog, WM_CLOSE, 0, 0);
    } else {
      platform::user::PressCloseBox(dialog);
    }
  });
}

void AskForCursor(HWND window, wxWindow* widget, wxMouseEvent& event) {
  if (OfOtherThread(window)) return event.Skip();  // asking would wait for the window's thread
  POINT at{event.GetX(), event.GetY()};
  ClientToScreen(window, &at);
  // The pointer moves first, because the window's response may change the cursor that GetCursor
  // reads next.
  platform::user::MovePointer(TopLevelOf(window), at);
  const UINT cursor = CursorResourceId(GetCursor());
  widget->SetCursor(cursor ? CursorOf(cursor) : wxNullCursor);
  event.Skip();
}

}  // namespace platform::gui
