// Each kind of control in one description: its widget, its place, what it shows of the
// control and what it hands back. A control of a known kind (a new check box, a new edit)
// works on every dialog without a word here.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/view.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
// After the port's own static text, which the generic header would otherwise keep out.
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/gui/dialog_views.h"
#include "platform/gui/resource_images.h"
#include "platform/gui/toolkit_size.h"
#include "platform/gui/view_input.h"
#include "platform/user/control_input.h"
#include "platform/user/controls/control.h"

namespace platform::gui {
namespace {

using platform::user::ControlState;

// Window class names are compared without regard to case, so "BUTTON" and "Button" name the same
// class.
bool OfClass(const ControlState& state, const char* className) {
  return strcasecmp(state.className.c_str(), className) == 0;
}

// The button types are numbers in the low bits of the style, not flags, so the masked value is
// compared for equality: BS_AUTOCHECKBOX (3) contains the bits of BS_CHECKBOX (2) and is still a
// type of its own.
bool IsButtonOfType(const ControlState& state, std::initializer_list<DWORD> types) {
  if (!OfClass(state, WC_BUTTON)) return false;
  const DWORD type = state.style & BS_TYPEMASK;
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The cast is unchecked. It holds because a kind's write and read functions sit in the same kKinds
// entry as the make function that created the widget; change the widget class in one and the
// others must follow.
template <class Widget>
Widget* WidgetOf(const View& view) {
  return static_cast<Widget*>(view.widget);
}

// Compares with what the last sync wrote. The first sync must write regardless, because MakeViews
// has already copied the control's state into view.shown.
bool TextChanged(const View& view, const ControlState& state) { return view.first || state.text != view.shown.text; }

void WriteLabel(DialogViews&, View& view, const ControlState& state) {
  if (TextChanged(view, state)) view.widget->SetLabel(Text(state.text));
}

// Items of a list widget, replaced whole when the control's items change.
template <class List>
void WriteItems(View& view, const ControlState& state) {
  // Without the test of view.first a new list would stay empty: MakeViews seeds view.shown with
  // the same items, but the make functions add none to the widget. Clear also drops the selection
  // and the ticks, so callers write those after the items.
  if (!view.first && state.items == view.shown.items) return;
  auto* list = WidgetOf<List>(view);
  list->Clear();
  for (const std::string& item : state.items) list->Append(Text(item));
}

// ---- Push button ----------------------------------------------------------------------------

wxWindow* MakePushButton(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* button = new wxButton(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
  if ((state.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
  // The handle and the id are captured by value, since the state is only a reference that need not
  // outlive this call, while the handler lives as long as the button.
  button->Bind(wxEVT_BUTTON, [control, id = state.id](wxCommandEvent&) { PressButton(control, id); });
  return button;
}

// ---- Check box ------------------------------------------------------------------------------

wxWindow* MakeCheckBox(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* box = new wxCheckBox(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
  box->Bind(wxEVT_CHECKBOX, [control, id = state.id](wxCommandEvent&) { PressButton(control, id); });
  return box;
}

void WriteCheckBox(DialogViews& views, View& view, const ControlState& state) {
  WriteLabel(views, view, state);
  // Written at every sync and not compared with view.shown: a click changes the widget before the
  // control has its say. If the control stays unchecked, shown and state agree, yet the tick on
  // screen has to go. SetValue raises no event, so this does not come back as a click.
  WidgetOf<wxCheckBox>(view)->SetValue(state.check == BST_CHECKED);
}

// Used for controls of another thread, whose check cannot be asked of them here.
// ReadOtherThreadsControl starts from the last shown state; without this reading the following
// write would put the old check back and undo the user's click at the next timer tick.
void ReadCheckBox(const View& view, ControlState& state) {
  state.check = WidgetOf<wxCheckBox>(view)->GetValue() ? BST_CHECKED : BST_UNCHECKED;
}

// ---- Radio button ---------------------------------------------------------------------------

wxWindow* MakeRadioButton(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  // The toolkit's groups follow the template's (a WS_GROUP button starts one), so checking
  // the control's checked button clears the others on screen as well.
  auto* radio = new wxRadioButton(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize(),
                                  (state.style & WS_GROUP) ? wxRB_GROUP : 0);
  radio->Bind(wxEVT_RADIOBUTTON, [control, id = state.id](wxCommandEvent&) { PressButton(control, id); });
  return radio;
}

void WriteRadioButton(DialogViews& views, View& view, const ControlState& state) {
  WriteLabel(views, view, state);
  // Only a checked button is written. Setting it makes the toolkit clear the rest of its group, so
  // the button that lost the check is cleared through the one that gained it.
  if (state.check == BST_CHECKED) WidgetOf<wxRadioButton>(view)->SetValue(true);
}

void ReadRadioButton(const View& view, ControlState& state) {
  state.check = WidgetOf<wxRadioButton>(view)->GetValue() ? BST_CHECKED : BST_UNCHECKED;
}

// ---- Group box ------------------------------------------------------------------------------

wxWindow* MakeGroupBox(HWND, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  return new wxStaticBox(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
}

// ---- Edit -----------------------------------------------------------------------------------

wxWindow* MakeEdit(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* edit = new wxTextCtrl(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
  // Hands over the whole text of the field after each change, not the single keystroke. It is
  // bound after construction, so the initial text does not arrive as typing.
  edit->Bind(wxEVT_TEXT, [control, id = state.id, edit](wxCommandEvent&) {
    ControlInput(control, [&] { platform::user::TypeText(DialogOf(control), id, edit->GetValue().ToStdString()); });
  });
  return edit;
}

void WriteEdit(DialogViews&, View& view, const ControlState& state) {
  auto* edit = WidgetOf<wxTextCtrl>(view);
  // Compared with the widget itself, not with view.shown: after typing, the widget already holds
  // the new text, and writing it again could disturb the insertion point. ChangeValue, unlike
  // SetValue, raises no wxEVT_TEXT, so a sync is never taken for typing.
  if (edit->GetValue() != Text(state.text)) edit->ChangeValue(Text(state.text));
  // The toolkit takes a length of 0 as no limit.
  if (view.first || state.textLimit != view.shown.textLimit) edit->SetMaxLength(static_cast<unsigned long>(state.textLimit));
}

// ---- Label (static text) --------------------------------------------------------------------

wxWindow* MakeLabel(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  wxWindow* label = nullptr;
  if (state.style & SS_NOTIFY) {
    // A label that takes clicks needs a window of its own.
    auto* link = new wxGenericStaticText(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
    link->Bind(wxEVT_LEFT_DOWN, [control, id = state.id](wxMouseEvent&) {
      ControlInput(control, [&] { platform::user::ClickStatic(DialogOf(control), id); });
    });
    label = link;
  } else {
    // Without this style the toolkit would resize the label to fit each new text that
    // WriteStaticText sets, and it would leave the place laid out for it.
    label = new wxStaticText(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize(),
                             wxST_NO_AUTORESIZE);
  }
  label->Bind(wxEVT_MOTION, [control, label](wxMouseEvent& event) { AskForCursor(control, label, event); });
  return label;
}

// The text colour the dialog gives the label (the about page's links are blue). Asked by
// sending, so only of the GUI thread's own dialogs.
void WriteLabelColour(HWND control, wxWindow* widget) {
  ControlPaint paint;
  // The address of the local ControlPaint travels in WPARAM, where the message carries its device
  // context. SendMessage returns only after the dialog has handled the message, so the object
  // outlives its use and the colour can be read right after.
  SendMessage(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&paint), reinterpret_cast<LPARAM>(control));
  // A dialog that sets no colour leaves the widget with the one it has.
  if (paint.textColourSet) {
    widget->SetForegroundColour(wxColour(GetRValue(paint.textColour), GetGValue(paint.textColour), GetBValue(paint.textColour)));
  }
}

void WriteStaticText(DialogViews&, View& view, const ControlState& state) {
  // The colour is asked for only together with a new text, and at the first write.
  if (!TextChanged(view, state)) return;
  view.widget->SetLabel(Text(state.text));
  if (!view.otherThread) WriteLabelColour(view.window, view.widget);
}

// ---- Icon -----------------------------------------------------------------------------------

constexpr int kIconSize = 32;

wxWindow* MakeIcon(HWND, const ControlState& state, wxWindow* parent) {
  // The template's size is ignored, here and in LayOutIcon. The bitmap is chosen once: this kind's
  // write function does nothing.
  return new wxStaticBitmap(parent, wxID_ANY, IconBitmapOf(state.iconId, kIconSize), RectOf(state.place).GetPosition(),
                            wxSize(kIconSize, kIconSize));
}

// The icon at its own size, at the template's top left.
wxRect LayOutIcon(wxWindow*, const wxRect& place) { return wxRect(place.GetPosition(), wxSize(kIconSize, kIconSize)); }

// ---- Drop-down list -------------------------------------------------------------------------

wxWindow* MakeDropDown(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  // The height of -1 leaves the choice to the toolkit, since the template's height is meant for
  // the open list.
  auto* list = new wxChoice(parent, wxID_ANY, place.GetPosition(), wxSize(place.width, -1));
  list->Bind(wxEVT_CHOICE, [control, id = state.id, list](wxCommandEvent&) {
    ControlInput(control, [&] { platform::user::ChooseComboItem(DialogOf(control), id, list->GetSelection()); });
  });
  return list;
}

// A drop-down list's template height is that of its open list; closed it is one line, at the
// template's top.
wxRect LayOutDropDown(wxWindow* widget, const wxRect& place) {
  const wxSize minimum = ToolkitMinimum(widget);
  // A place of 100 by 80 at (10, 20) with a toolkit minimum of 60 by 24 becomes 100 by 24 at (10,
  // 20): the width can only grow, the height is always the minimum.
  return wxRect(place.x, place.y, std::max(place.width, minimum.x), minimum.y);
}

void WriteDropDown(DialogViews&, View& view, const ControlState& state) {
  WriteItems<wxChoice>(view, state);
  // Comes after the items, because an index means nothing until they are there. Any negative
  // selection shows as no choice.
  WidgetOf<wxChoice>(view)->SetSelection(state.selection >= 0 ? state.selection : wxNOT_FOUND);
}

// ---- Check list -----------------------------------------------------------------------------

wxWindow* MakeCheckList(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* list = new wxCheckListBox(parent, wxID_ANY, place.GetPosition(), place.GetSize());
  list->Bind(wxEVT_LISTBOX, [control, id = state.id, list](wxCommandEvent&) {
    ControlInput(control, [&] { platform::user::SelectListItem(DialogOf(control), id, list->GetSelection()); });
  });
  // The event carries the row whose box was clicked, which need not be the selected row, so the
  // index comes from the event and not from GetSelection.
  list->Bind(wxEVT_CHECKLISTBOX, [control, id = state.id](wxCommandEvent& event) {
    ControlInput(control, [&] { platform::user::ToggleListCheck(DialogOf(control), id, event.GetInt()); });
  });
  return list;
}

void WriteCheckList(DialogViews&, View& view, const ControlState& state) {
  WriteItems<wxCheckListBox>(view, state);
  auto* list = WidgetOf<wxCheckListBox>(view);
  // Bounded by both counts, as the control's checks and the widget's rows may differ in number.
  for (std::size_t i = 0; i < state.itemChecks.size() && i < list->GetCount(); ++i) {
    const auto item = static_cast<unsigned>(i);
    // Compared with the widget's own tick, so a box the user clicked goes back if the control did
    // not accept the change. Any nonzero check counts as ticked.
    if (list->IsChecked(item) != (state.itemChecks[i] != 0)) list->Check(item, state.itemChecks[i] != 0);
  }
  if (list->GetSelection() == state.selection) return;
  if (state.selection >= 0) {
    list->SetSelection(state.selection);
  } else if (list->GetSelection() != wxNOT_FOUND) {
    // Reached only when the widget has a row selected that the control has not; with nothing
    // selected on either side the comparison above has already returned.
    list->Deselect(list->GetSelection());
  }
}

// ---- Up-down control ------------------------------------------------------------------------

// Two arrows stacked in the control's place, as the template draws it: drawn on one panel,
// which has no minimum size of its own, so the small arrows never go below a button's.
void PaintArrows(wxWindow* arrows) {
  // A wxPaintDC may only be made while a paint event is being handled, so this function must be
  // called from the wxEVT_PAINT handler alone.
  wxPaintDC paint(arrows);
  const wxSize size = arrows->GetClientSize();
  const int half = size.y / 2;
  const int flags = arrows->IsEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
  // The lower half takes the odd pixel: a height of 21 gives 10 above and 11 below, leaving no
  // strip unpainted.
  const std::array<wxRect, 2> halves{wxRect(0, 0, size.x, half), wxRect(0, half, size.x, size.y - half)};
  paint.SetPen(*wxTRANSPARENT_PEN);
  paint.SetBrush(wxBrush(arrows->GetForegroundColour()));
  for (std::size_t i = 0; i < halves.size(); ++i) {
    const wxRect& area = halves[i];
    wxRendererNative::Get().DrawPushButton(arrows, paint, area, flags);
    const int middle = area.x + area.width / 2;
    // Half the triangle's base and also its height. In an area of 16 by 10 it is min(6, 4) = 4: a
    // triangle 8 wide and 4 high, starting 3 pixels down. The floor of 1 keeps a mark in very
    // small areas.
    const int reach = std::max(1, std::min(area.width / 2 - 2, area.height / 2 - 1));
    const int top = area.y + (area.height - reach) / 2;
    const bool up = i == 0;
    const std::array<wxPoint, 3> triangle = up ? std::array<wxPoint, 3>{wxPoint(middle - reach, top + reach), wxPoint(middle + reach, top + reach), wxPoint(middle, top)}
                                               : std::array<wxPoint, 3>{wxPoint(middle - reach, top), wxPoint(middle + reach, top), wxPoint(middle, top + reach)};
    paint.DrawPolygon(static_cast<int>(triangle.size()), triangle.data());
  }
}

wxWindow* MakeUpDown(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* arrows = new wxPanel(parent, wxID_ANY, place.GetPosition(), place.GetSize(), wxBORDER_NONE);
  arrows->Bind(wxEVT_PAINT, [arrows](wxPaintEvent&) { PaintArrows(arrows); });
  arrows->Bind(wxEVT_LEFT_DOWN, [control, id = state.id, arrows](wxMouseEvent& event) {
    // The same split as in PaintArrows: at a height of 21, rows 0 to 9 step up and the rest step
    // down.
    const bool up = event.GetY() < arrows->GetClientSize().y / 2;
    ControlInput(control, [&] { platform::user::StepUpDown(DialogOf(control), id, up); });
  });
  // The toolkit reports the second of two quick presses as a double click instead of another
  // press. Without this handler, fast clicking would lose steps.
  arrows->Bind(wxEVT_LEFT_DCLICK, [control, id = state.id, arrows](wxMouseEvent& event) {
    const bool up = event.GetY() < arrows->GetClientSize().y / 2;
    ControlInput(control, [&] { platform::user::StepUpDown(DialogOf(control), id, up); });
  });
  return arrows;
}

void WriteUpDown(DialogViews&, View& view, const ControlState& state) {
  // The arrows are drawn by hand, so a change of the enabled state needs a repaint. SyncControl
  // enables the widget before calling this and updates view.shown afterwards, so the change is
  // still visible here and the repaint finds the new state.
  if (view.first || state.enabled != view.shown.enabled) view.widget->Refresh(false);
}

// ---- Tab control ----------------------------------------------------------------------------

wxWindow* MakeTabs(HWND control, const ControlState& state, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  auto* tabs = new wxNotebook(parent, wxID_ANY, place.GetPosition(), place.GetSize());
  tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [control, id = state.id, tabs](wxBookCtrlEvent& event) {
    const int page = event.GetSelection();
    // Page changes that the sync itself causes, as when WriteTabs adds pages, must pass; only the
    // user's clicks are turned into input.
    if (ViewsSyncing()) return;
    event.Veto();  // the control decides; the widget follows at the next sync
    // Run after the toolkit has finished with the vetoed event, which no longer exists by then:
    // the page number is therefore copied first. The call is queued on the notebook and is dropped
    // if that is destroyed before.
    tabs->CallAfter([control, id, page] {
      ControlInput(control, [&] { platform::user::ClickTab(DialogOf(control), id, page); });
    });
  });
  return tabs;
}

// Once the tabs have pages: the growth of the dialog, so the tallest page fits below the
// toolkit's row of tabs.
void GrowForPages(DialogViews& views, View& view, const std::vector<HWND>& pages, LONG tabsBottom) {
  auto* tabs = WidgetOf<wxNotebook>(view);
  int pageHeight = 0;
  for (HWND page : pages) {
    // Pages without widgets are passed over and do not count towards the height.
    if (const View* pageView = views.FindViewOf(page)) pageHeight = std::max(pageHeight, pageView->templateHeight);
  }
  const wxSize wanted = tabs->CalcSizeFromPage(wxSize(tabs->GetSize().x, pageHeight));
  // The tabs only ever grow: 300 wanted against 270 present gives 30, while 250 wanted gives 0.
  const int delta = std::max(0, wanted.y - tabs->GetSize().y);
  // Called even for a growth of 0, because it also marks the top level as decided, which keeps
  // WriteTabs from coming here again. Tabs that are not direct children of the top level do not
  // enlarge it.
  views.GrowTopLevel(view.topLevel, tabsBottom, GetParent(view.window) == view.topLevel ? delta : 0);
  // GrowTopLevel moves the controls below the tabs and enlarges the dialog but leaves notebooks
  // alone, so the tabs are enlarged here.
  if (delta > 0 && GetParent(view.window) == view.topLevel) tabs->SetSize(tabs->GetSize().x, tabs->GetSize().y + delta);
}

void WriteTabs(DialogViews& views, View& view, const ControlState& state) {
  auto* tabs = WidgetOf<wxNotebook>(view);
  const std::vector<HWND> pages = platform::user::ChildrenOf(view.window);
  // Items and child windows are paired by index. Starting at the present page count makes this
  // resumable: pages already added are not added twice.
  for (std::size_t i = tabs->GetPageCount(); i < state.items.size() && i < pages.size(); ++i) {
    wxWindow* page = views.Find(pages[i]);
    // Stops instead of skipping, so that page numbers stay equal to item numbers. The rest is
    // tried again at the next sync.
    if (!page) break;
    page->Show();  // the tab of a hidden page would not show
    std::string title = state.items[i];
    // Removes the mnemonic marks from the copy of the title: "&General" becomes "General".
    std::erase(title, '&');
    tabs->AddPage(page, Text(title), false);
  }
  // Waits for the first page, since the growth is worked out from the pages' heights, and happens
  // once for each top level.
  if (tabs->GetPageCount() > 0 && !views.TopLevelGrown(view.topLevel)) GrowForPages(views, view, pages, state.place.bottom);
  // A selection whose page has not been added yet is left for a later sync.
  if (state.selection >= 0 && static_cast<std::size_t>(state.selection) < tabs->GetPageCount() &&
      tabs->GetSelection() != state.selection) {
    // ChangeSelection raises no page events, unlike SetSelection. This is also where a click
    // vetoed in MakeTabs finally shows, once the control has accepted it.
    tabs->ChangeSelection(static_cast<std::size_t>(state.selection));
  }
}

// ---- The kinds ------------------------------------------------------------------------------

void WriteNothing(DialogViews&, View&, const ControlState&) {}

// In the order they are asked: a button that is none of the special kinds is a push button.
const std::array<ControlKind, 11> kKinds = {{
    {"check box", [](const ControlState& s) { return IsButtonOfType(s, {BS_AUTOCHECKBOX, BS_CHECKBOX}); },
     MakeCheckBox, AtLeastMinimum, WriteCheckBox, ReadCheckBox},
    {"radio button", [](const ControlState& s) { return IsButtonOfType(s, {BS_AUTORADIOBUTTON, BS_RADIOBUTTON}); },
     MakeRadioButton, AtLeastMinimum, WriteRadioButton, ReadRadioButton},
    {"group box", [](const ControlState& s) { return IsButtonOfType(s, {BS_GROUPBOX}); }, MakeGroupBox,
     AtLeastMinimum, WriteLabel, nullptr},
    {"push button", [](const ControlState& s) { return OfClass(s, WC_BUTTON); }, MakePushButton, AtLeastMinimum,
     WriteLabel, nullptr},
    {"edit", [](const ControlState& s) { return OfClass(s, WC_EDIT); }, MakeEdit, AtLeastMinimum, WriteEdit, nullptr},
    {"icon", [](const ControlState& s) { return OfClass(s, WC_STATIC) && (s.style & 0x1F) == SS_ICON; }, MakeIcon,
     LayOutIcon, WriteNothing, nullptr},
    {"static text", [](const ControlState& s) { return OfClass(s, WC_STATIC) && (s.style & 0x1F) != SS_ICON; },
     MakeLabel, AtLeastMinimum, WriteStaticText, nullptr},
    {"drop-down list", [](const ControlState& s) { return OfClass(s, WC_COMBOBOX); }, MakeDropDown, LayOutDropDown,
     WriteDropDown, nullptr},
    {"check list", [](const ControlState& s) { return OfClass(s, WC_LISTBOX); }, MakeCheckList, AtLeastMinimum,
     WriteCheckList, nullptr},
    {"up-down control", [](const ControlState& s) { return OfClass(s, UPDOWN_CLASS); }, MakeUpDown, AtLeastMinimum,
     WriteUpDown, nullptr},
    {"tab control", [](const ControlState& s) { return OfClass(s, WC_TABCONTROL); }, MakeTabs, AtLeastMinimum,
     WriteTabs, nullptr},
}};

}  // namespace

// The first match wins, so a check box never reaches the push button entry, which accepts any
// button. The pointer leads into a constant table that lasts as long as the program, so views can
// keep it.
const ControlKind* KindOf(const ControlState& state) {
  for (const ControlKind& kind : kKinds) {
    if (kind.matches(state)) return &kind;
  }
  // MakeViews makes no widget for a control without a kind; the control itself goes on existing.
  return nullptr;
}

}  // namespace platform::gui
