// Dialogs made from template ids, run modally or created as pages.
#include "platform/user/dialog.h"

#include <mutex>

#include "platform/user/controls.h"
#include "platform/user/window_creation.h"

namespace platform::user {
namespace {

// Creates a window for a dialog object, has the installed builder fill it from the template id,
// and then sends WM_INITDIALOG. A modal run wraps this in disabling the owner, running the message
// loop and cleaning up, while a page stops after creation. Messages that reach the default handler
// become OnInitDialog, OnOK or OnCancel, or go back to the control that caused them.
struct BuilderSlot {
  std::mutex lock;
  DialogBuilder builder;
};

BuilderSlot& Slot() {
  static BuilderSlot* slot = new BuilderSlot();
  return *slot;
}

DialogBuilder CurrentBuilder() {
  // The builder is copied out so that it runs without the lock; a builder that itself creates a
  // dialog would otherwise deadlock here.
  std::lock_guard guard(Slot().lock);
  return Slot().builder;
}

constexpr DWORD kModalStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kPageStyle = WS_CHILD;

}  // namespace

void SetDialogBuilder(DialogBuilder builder) {
  std::lock_guard guard(Slot().lock);
  Slot().builder = std::move(builder);
}

bool Dialog::CreateDialogWindow(HWND parent, DWORD style) {
  // One object has at most one window at a time, so DoModal on a dialog already open answers -1.
  if (Handle()) return false;
  CreateRequest request;
  request.className = WC_DIALOG;
  request.style = style;
  request.parent = parent;
  request.procedure = ObjectProcedure;
  request.object = this;
  HWND window = CreateWindowFor(request);
  if (!window) return false;
  if (DialogBuilder builder = CurrentBuilder(); builder && !builder(window, templateId_)) {
    ::DestroyWindow(window);
    return false;
  }
  ::SendMessage(window, WM_INITDIALOG, 0, 0);
  return true;
}

INT_PTR Dialog::DoModal() {
  if (!CreateDialogWindow(parent_, kModalStyle)) return -1;
  HWND window = Handle();
  auto owner = reinterpret_cast<HWND>(GetWindowLongPtr(window, GWLP_HWNDPARENT));
  bool ownerDisabled = false;
  // Only an owner that was enabled is disabled and later restored; one already disabled by someone
  // else stays so.
  if (owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    ownerDisabled = true;
  }
  // OnInitDialog may already have ended the dialog, in which case it is never shown.
  if (!IsDialogEnded(window)) ShowWindow(window, SW_SHOWNORMAL);
  INT_PTR result = RunModalLoop(window);
  // The owner is enabled before the dialog disappears, since a disabled window cannot take the
  // activation back.
  if (ownerDisabled) EnableWindow(owner, TRUE);
  // The window may have been destroyed while the loop ran.
  if (IsWindow(window)) {
    ShowWindow(window, SW_HIDE);
    ::DestroyWindow(window);
  }
  return result;
}

bool Dialog::Create(HWND parent) { return CreateDialogWindow(parent, kPageStyle); }

void Dialog::EndDialog(INT_PTR result) { ::EndDialog(Handle(), result); }

bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange exchange(Handle(), saveAndValidate);
  DoDataExchange(exchange);
  failedControl_ = exchange.Failed() ? exchange.LastControl() : nullptr;
  return !exchange.Failed();
}

LRESULT Dialog::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  // IDOK and IDCANCEL clicks are taken before the reflection below, so those buttons get no
  // OCM_COMMAND for them.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return 0;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return 0;
    }
  }
  if (message == WM_COMMAND && lParam != 0) {
    auto control = reinterpret_cast<HWND>(lParam);
    if (AttachedObject(control)) return ::SendMessage(control, OCM_COMMAND, wParam, lParam);
  }
  if (message == WM_NOTIFY && lParam != 0) {
    HWND control = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    // Without the Handle() test, a notification sent in the dialog's own name would be sent back
    // to the dialog.
    if (control && control != Handle() && AttachedObject(control)) return ::SendMessage(control, OCM_NOTIFY, wParam, lParam);
  }
  return Window::DefaultProc(message, wParam, lParam);
}

}  // namespace platform::user
