// Internal: the widgets that show the platform's dialogs and controls. Each widget mirrors one
// window's state (read from the control) and hands the user's input back to the control
// through platform/user/control_input.h. The running GUI owns one DialogViews; GUI thread
// only, but for Build.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/view.h"
#include "platform/user/user.h"

class wxWindow;

namespace platform::user {
struct DialogTemplate;
}

namespace platform::gui {

class DialogViews {
 public:
  DialogViews();
  ~DialogViews();  // the widgets go with it
  DialogViews(const DialogViews&) = delete;
  DialogViews& operator=(const DialogViews&) = delete;

  // The dialog builder of the GUI: the template's controls, then a widget for the dialog and
  // each control, placed with the base units of the dialog's font. Called on the dialog's
  // own thread; for a dialog of another thread than the GUI's, the widgets are made on the
  // GUI thread soon after, and that dialog's run never waits for them.
  static bool Build(HWND dialog, UINT templateId);

  // Brings every widget in line with its window; widgets of destroyed windows go.
  void SyncAll();
  bool Syncing() const { return syncing_; }

  wxWindow* Find(HWND window) const;
  const View* FindViewOf(HWND window) const;
  // The dialog grows by `delta` below `below` (its tabs are taller than the template's):
  // what lies there moves down, the dialog gets taller. Decided once per dialog.
  void GrowTopLevel(HWND topLevel, LONG below, int delta);
  bool TopLevelGrown(HWND topLevel) const;

 private:
  class OtherThreadsTimer;

  void MakeViews(HWND dialog, const platform::user::DialogTemplate& layout,
                 const std::vector<std::pair<HWND, platform::user::ControlState>>& controls);
  wxWindow* MakeDialogWidget(HWND dialog, const platform::user::DialogTemplate& layout, const wxFont& font);
  wxWindow* MakeTopDialogWidget(HWND dialog, const platform::user::DialogTemplate& layout, const wxFont& font);
  wxRect PlaceInParent(const View& view, const RECT& place) const;
  const View* DefaultButtonOf(HWND dialog) const;
  void PaintPicture(HWND window, wxWindow* widget) const;
  void SyncControl(View& view);
  void SyncDialog(View& view);
  void SyncTopDialog(View& view, bool enabled);
  void SyncChildDialog(View& view);
  void SyncPicture(View& view);
  void SyncFocus();
  void DropDeadViews();
  void WatchOtherThreadsDialogs();

  std::map<HWND, View> views_;
  bool syncing_ = false;  // a sync is under way: widget changes are not user input
  HWND focusShown_ = nullptr;  // the platform's focus that the toolkit's focus last followed
  std::unique_ptr<OtherThreadsTimer> otherThreadsTimer_;
};

// The views of the running GUI; null while it does not run (GUI thread).
DialogViews* RunningDialogViews();
// The widget of a window, null when it has none.
wxWindow* FindView(HWND window);

}  // namespace platform::gui
