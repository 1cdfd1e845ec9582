// Dialogs: windows of the dialog class made from a template id, run modally until EndDialog
// or created as pages inside another window.
#pragma once

#include <functional>

#include "platform/user/data_exchange.h"
#include "platform/user/window.h"

namespace platform::user {

class Dialog : public Window {
 public:
  explicit Dialog(UINT templateId, HWND parent = nullptr) : templateId_(templateId), parent_(parent) {}

  UINT TemplateId() const { return templateId_; }

  // Creates the dialog window (owned by the parent given at construction), builds its
  // controls, sends WM_INITDIALOG, shows it, and runs the thread's messages until EndDialog;
  // the owner is disabled meanwhile. Destroys the window and answers the EndDialog value;
  // -1 when the window could not be made, was destroyed without EndDialog, or WM_QUIT arrived
  // (WM_QUIT is posted again for the loop outside).
  INT_PTR DoModal();
  // Creates the dialog as a child of `parent` (a page of a tabbed dialog), without a run.
  bool Create(HWND parent);
  // Ends the modal run with `result`; from any thread.
  void EndDialog(INT_PTR result);
  // Reads the controls into the fields (with their checks) or writes the fields into the
  // controls, through DoDataExchange. False when a check failed.
  bool UpdateData(bool saveAndValidate = true);
  // The control whose check failed at the last UpdateData; null when it passed.
  HWND FailedControl() const { return failedControl_; }

 protected:
  // WM_INITDIALOG; answers whether the default focus is wanted.
  virtual BOOL OnInitDialog() { return TRUE; }
  // WM_COMMAND IDOK and IDCANCEL (also WM_CLOSE and Escape) that no map takes.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // The dialog's fields and their controls, in exchange order.
  virtual void DoDataExchange(DataExchange&) {}
  // Besides OnInitDialog, OnOK and OnCancel: a control's WM_COMMAND or WM_NOTIFY that no map
  // took goes back to the control's own object (OCM_COMMAND, OCM_NOTIFY) when it has one.
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool CreateDialogWindow(HWND parent, DWORD style);

  UINT templateId_;
  HWND parent_;
  HWND failedControl_ = nullptr;
};

// Runs the calling thread's messages until the dialog is ended; see Dialog::DoModal.
INT_PTR RunModalLoop(HWND dialog);

// Builds a dialog window's title, size and controls from its template; installed by the layer
// that knows the templates (the virtual controls, or the GUI realisation). Called after
// WM_CREATE and before WM_INITDIALOG; false makes the creation fail. Without a builder, a
// dialog is an empty window.
using DialogBuilder = std::function<bool(HWND dialog, UINT templateId)>;
void SetDialogBuilder(DialogBuilder builder);

}  // namespace platform::user
