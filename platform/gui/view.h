// Internal: one widget that shows one platform window, and the description of each kind of
// control: how its widget is made, laid out, written from the control and read back.
// GUI thread only.
#pragma once

// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <wx/string.h>

#include <cstdint>
#include <string>

#include "platform/user/controls.h"

class wxWindow;

namespace platform::gui {

class DialogViews;
struct ControlKind;

// The toolkit's tabs are taller than the template's; a dialog with a tab control grows by the
// difference so its pages fit, and what lies below the tabs moves down with it.
struct TabGrowth {
  bool decided = false;
  LONG below = 0;  // controls of the dialog whose top is here or lower move
  int delta = 0;
};

struct View {
  HWND window = nullptr;
  wxWindow* widget = nullptr;  // owned by the toolkit (its parent, or itself for a dialog)
  const ControlKind* kind = nullptr;  // null for a dialog
  bool topDialog = false;             // a dialog of its own, not a page inside another
  HWND topLevel = nullptr;
  platform::user::ControlState shown;  // what the widget shows now
  bool first = true;                   // nothing written yet
  bool otherThread = false;            // the window belongs to a thread other than the GUI's
  // Dialogs only.
  std::uint64_t pictureSerial = 0;
  wxBitmap picture;
  bool onScreen = false;   // child dialogs: shown on screen at the last sync
  int templateHeight = 0;  // the height the template asks for, in pixels
  TabGrowth growth;        // top-level dialogs
};

// What one kind of control needs, in one place; a control of a known kind needs nothing else.
struct ControlKind {
  const char* name;
  // Whether a control is of this kind (by its class and style).
  bool (*matches)(const platform::user::ControlState& state);
  // The widget, bound to the control's input, inside `parent` at the control's place.
  wxWindow* (*make)(HWND control, const platform::user::ControlState& state, wxWindow* parent);
  // The widget's rectangle for the control's place (pixels in the parent): never smaller
  // than the toolkit's minimum for the widget.
  wxRect (*layout)(wxWindow* widget, const wxRect& place);
  // Brings the widget in line with the control's state (`view.shown` is what it showed).
  void (*write)(DialogViews& views, View& view, const platform::user::ControlState& state);
  // What the user changes on the widget that a control of another thread cannot be asked
  // for (a check mark); may be null.
  void (*readBack)(const View& view, platform::user::ControlState& state);
};

// The kind of a control; null for a window that is no control of a known kind.
const ControlKind* KindOf(const platform::user::ControlState& state);

inline wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// A place of the platform (left, top, right, bottom) as the toolkit's rectangle.
inline wxRect RectOf(const RECT& place) {
  return wxRect(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

}  // namespace platform::gui
