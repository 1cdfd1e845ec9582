// Widgets for the platform's dialogs and controls.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/dialog_views.h"
#include "platform/gui/gui_desktop.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
// After the port's own static text, which the generic header would otherwise keep out.
#include <wx/generic/stattextg.h>
#include <wx/textctrl.h>

#include <strings.h>

#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/gui/resource_images.h"
#include "platform/kernel/kernel.h"
#include "platform/user/control_input.h"
#include "platform/user/controls.h"
#include "platform/user/paint.h"
#include "platform/user/system_params.h"
#include "platform/user/template_dialogs.h"
#include "platform/user/window_pixels.h"

namespace platform::gui {
namespace {

using platform::user::ControlState;

enum class ViewKind { TopDialog, ChildDialog, PushButton, CheckBox, RadioButton, GroupBox, Edit, Label, Icon,
                      DropDown, CheckList, UpDown, Tabs };

struct View {
  HWND window = nullptr;
  wxWindow* widget = nullptr;  // owned by the toolkit (its parent, or itself for a dialog)
  ViewKind kind = ViewKind::Label;
  HWND topLevel = nullptr;
  ControlState shown;  // what the widget shows now
  bool first = true;
  std::uint64_t pictureSerial = 0;
  wxBitmap picture;
  bool onScreen = false;  // child dialogs: shown on screen at the last sync
  int templateHeight = 0;  // dialogs: the height their template asks for, in pixels
};

// GUI thread only.
std::map<HWND, View>& Views() {
  static auto* views = new std::map<HWND, View>();
  return *views;
}

bool g_syncing = false;  // a sync is under way: widget changes are not user input

// The toolkit's tabs are taller than the template's; a dialog with a tab control grows by the
// difference so its pages fit, and what lies below the tabs moves down with it.
struct Growth {
  LONG below = 0;  // controls whose top is here or lower move
  int delta = 0;
};
std::map<HWND, Growth>& Growths() {  // by top-level dialog; GUI thread only
  static auto* growths = new std::map<HWND, Growth>();
  return *growths;
}

wxRect PlaceOnScreen(HWND topLevel, HWND parent, const RECT& place) {
  wxRect rect(place.left, place.top, place.right - place.left, place.bottom - place.top);
  auto found = Growths().find(topLevel);
  if (found != Growths().end() && parent == topLevel && place.top >= found->second.below) rect.y += found->second.delta;
  return rect;
}

HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

wxRect RectOf(const RECT& place) {
  return wxRect(place.left, place.top, place.right - place.left, place.bottom - place.top);
}

// The dialog font: the template's face where the desktop has it, else the desktop's sans
// serif, at the template's size.
wxFont DialogFont(const platform::user::DialogTemplate& layout) {
  wxFont font(wxFontInfo(layout.fontPointSize).Family(wxFONTFAMILY_SWISS));
  wxFont named(wxFontInfo(layout.fontPointSize).FaceName(layout.fontName));
  return named.IsOk() && named.GetFaceName() == layout.fontName ? named : font;
}

// Base units of a font: the average width of the Latin letters and the character height.
platform::user::DialogBaseUnits MeasureBaseUnits(const wxFont& font) {
  wxScreenDC screen;
  screen.SetFont(font);
  wxCoord width = 0;
  wxCoord height = 0;
  screen.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &width, &height);
  return platform::user::DialogBaseUnits{static_cast<int>((width / 26 + 1) / 2), static_cast<int>(height)};
}

wxFont FittingFont(const platform::user::DialogTemplate& layout) {
  const platform::user::DialogBaseUnits classic;
  wxFont font = DialogFont(layout);
  for (int size = layout.fontPointSize; size > 5; --size) {
    font.SetPointSize(size);
    const platform::user::DialogBaseUnits measured = MeasureBaseUnits(font);
    if (measured.x <= classic.x && measured.y <= classic.y) break;
  }
  return font;
}

HWND DialogOf(HWND control) { return GetParent(control); }

// Every input handler ends with a sync, so what the handlers changed shows at once.
// A platform loop waiting in the toolkit (a modal run) looks again at its state: the input may
// have ended its dialog.
template <class Action>
void UserInput(Action action) {
  if (g_syncing) return;
  action();
  SyncAllViews();
  PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void AskForCursor(HWND window, wxWindow* widget, wxMouseEvent& event) {
  POINT at{event.GetX(), event.GetY()};
  ClientToScreen(window, &at);
  platform::user::MovePointer(TopLevelOf(window), at);
  const UINT cursor = CursorResourceId(GetCursor());
  widget->SetCursor(cursor ? CursorOf(cursor) : wxNullCursor);
  event.Skip();
}

ViewKind KindOf(const ControlState& state) {
  const std::string& name = state.className;
  auto is = [&](const char* other) { return strcasecmp(name.c_str(), other) == 0; };
  if (is(WC_BUTTON)) {
    switch (state.style & BS_TYPEMASK) {
      case BS_AUTOCHECKBOX:
      case BS_CHECKBOX: return ViewKind::CheckBox;
      case BS_AUTORADIOBUTTON:
      case BS_RADIOBUTTON: return ViewKind::RadioButton;
      case BS_GROUPBOX: return ViewKind::GroupBox;
      default: return ViewKind::PushButton;
    }
  }
  if (is(WC_EDIT)) return ViewKind::Edit;
  if (is(WC_STATIC)) return (state.style & 0x1F) == SS_ICON ? ViewKind::Icon : ViewKind::Label;
  if (is(WC_COMBOBOX)) return ViewKind::DropDown;
  if (is(WC_LISTBOX)) return ViewKind::CheckList;
  if (is(UPDOWN_CLASS)) return ViewKind::UpDown;
  return ViewKind::Tabs;
}

wxWindow* MakeControlWidget(HWND control, const ControlState& state, ViewKind kind, wxWindow* parent) {
  const wxRect place = RectOf(state.place);
  const int id = state.id;
  switch (kind) {
    case ViewKind::PushButton: {
      auto* button = new wxButton(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
      if ((state.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
      button->Bind(wxEVT_BUTTON, [control, id](wxCommandEvent&) {
        UserInput([&] { platform::user::ClickButton(DialogOf(control), id); });
      });
      return button;
    }
    case ViewKind::CheckBox: {
      auto* box = new wxCheckBox(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
      box->Bind(wxEVT_CHECKBOX, [control, id](wxCommandEvent&) {
        UserInput([&] { platform::user::ClickButton(DialogOf(control), id); });
      });
      return box;
    }
    case ViewKind::RadioButton: {
      // The toolkit's groups follow the template's (a WS_GROUP button starts one), so checking
      // the control's checked button clears the others on screen as well.
      auto* radio = new wxRadioButton(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize(),
                                      (state.style & WS_GROUP) ? wxRB_GROUP : 0);
      radio->Bind(wxEVT_RADIOBUTTON, [control, id](wxCommandEvent&) {
        UserInput([&] { platform::user::ClickButton(DialogOf(control), id); });
      });
      return radio;
    }
    case ViewKind::GroupBox:
      return new wxStaticBox(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
    case ViewKind::Edit: {
      auto* edit = new wxTextCtrl(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
      edit->Bind(wxEVT_TEXT, [control, id, edit](wxCommandEvent&) {
        UserInput([&] { platform::user::TypeText(DialogOf(control), id, edit->GetValue().ToStdString()); });
      });
      return edit;
    }
    case ViewKind::Label: {
      wxWindow* label = nullptr;
      if (state.style & SS_NOTIFY) {
        // A label that takes clicks needs a window of its own.
        auto* link = new wxGenericStaticText(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize());
        link->Bind(wxEVT_LEFT_DOWN, [control, id](wxMouseEvent&) {
          UserInput([&] { platform::user::ClickStatic(DialogOf(control), id); });
        });
        label = link;
      } else {
        label = new wxStaticText(parent, wxID_ANY, Text(state.text), place.GetPosition(), place.GetSize(),
                                 wxST_NO_AUTORESIZE);
      }
      label->Bind(wxEVT_MOTION, [control, label](wxMouseEvent& event) { AskForCursor(control, label, event); });
      return label;
    }
    case ViewKind::Icon:
      return new wxStaticBitmap(parent, wxID_ANY, IconBitmapOf(state.iconId, 32), place.GetPosition(),
                                wxSize(32, 32));
    case ViewKind::DropDown: {
      // A drop-down list's template height is that of its open list; closed it is one line.
      auto* list = new wxChoice(parent, wxID_ANY, place.GetPosition(), wxSize(place.width, -1));
      list->Bind(wxEVT_CHOICE, [control, id, list](wxCommandEvent&) {
        UserInput([&] { platform::user::ChooseComboItem(DialogOf(control), id, list->GetSelection()); });
      });
      return list;
    }
    case ViewKind::CheckList: {
      auto* list = new wxCheckListBox(parent, wxID_ANY, place.GetPosition(), place.GetSize());
      list->Bind(wxEVT_LISTBOX, [control, id, list](wxCommandEvent&) {
        UserInput([&] { platform::user::SelectListItem(DialogOf(control), id, list->GetSelection()); });
      });
      list->Bind(wxEVT_CHECKLISTBOX, [control, id](wxCommandEvent& event) {
        UserInput([&] { platform::user::ToggleListCheck(DialogOf(control), id, event.GetInt()); });
      });
      return list;
    }
    case ViewKind::UpDown: {
      // Two arrows stacked in the control's place, as the template draws it.
      auto* arrows = new wxPanel(parent, wxID_ANY, place.GetPosition(), place.GetSize());
      const int half = place.height / 2;
      auto addArrow = [&](const char* label, int top, int height, bool up) {
        auto* arrow = new wxButton(arrows, wxID_ANY, wxString::FromUTF8(label), wxPoint(0, top),
                                   wxSize(place.width, height), wxBU_EXACTFIT | wxBORDER_NONE);
        arrow->SetFont(arrow->GetFont().Scaled(0.6f));
        arrow->Bind(wxEVT_BUTTON, [control, id, up](wxCommandEvent&) {
          UserInput([&] { platform::user::StepUpDown(DialogOf(control), id, up); });
        });
      };
      addArrow("\u25B4", 0, half, true);
      addArrow("\u25BE", half, place.height - half, false);
      return arrows;
    }
    case ViewKind::Tabs: {
      auto* tabs = new wxNotebook(parent, wxID_ANY, place.GetPosition(), place.GetSize());
      tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [control, id, tabs](wxBookCtrlEvent& event) {
        const int page = event.GetSelection();
        if (g_syncing) return;
        event.Veto();  // the control decides; the widget follows at the next sync
        tabs->CallAfter([control, id, page] {
          UserInput([&] { platform::user::ClickTab(DialogOf(control), id, page); });
        });
      });
      return tabs;
    }
    default:
      return nullptr;
  }
}

void PaintPicture(HWND window, wxWindow* widget) {
  wxPaintDC paint(widget);
  auto found = Views().find(window);
  if (found != Views().end() && found->second.picture.IsOk()) paint.DrawBitmap(found->second.picture, 0, 0);
}

wxWindow* MakeDialogWidget(HWND dialog, const platform::user::DialogTemplate& layout, const wxFont& font) {
  RECT place{};
  GetWindowRect(dialog, &place);
  const bool child = (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) != 0;
  if (!child) {
    auto* window = new wxDialog(nullptr, wxID_ANY, Text(layout.caption ? layout.caption : ""),
                                wxPoint(place.left, place.top), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    window->SetFont(font);
    window->SetClientSize(place.right - place.left, place.bottom - place.top);
    window->CentreOnScreen();
    window->SetIcons(IconBundleOf(128));
    window->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& event) {
      if (event.CanVeto()) event.Veto();
      UserInput([&] { platform::user::PressCloseBox(dialog); });
    });
    window->Bind(wxEVT_CHAR_HOOK, [dialog](wxKeyEvent& event) {
      if (event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
      UserInput([&] { platform::user::PressEscape(dialog); });
    });
    return window;
  }
  wxWindow* parent = FindView(GetParent(dialog));
  if (!parent) return nullptr;
  auto* panel = new wxPanel(parent, wxID_ANY, wxPoint(place.left, place.top),
                            wxSize(place.right - place.left, place.bottom - place.top));
  panel->SetFont(font);
  panel->Hide();
  panel->Bind(wxEVT_PAINT, [dialog, panel](wxPaintEvent&) { PaintPicture(dialog, panel); });
  panel->Bind(wxEVT_MOTION, [dialog, panel](wxMouseEvent& event) { AskForCursor(dialog, panel, event); });
  return panel;
}

// ---- Sync ---------------------------------------------------------------------------------

bool IsPageOfTabs(wxWindow* widget) { return widget && dynamic_cast<wxNotebook*>(widget->GetParent()); }

void SyncCommon(View& view, const ControlState& state) {
  wxWindow* widget = view.widget;
  if (view.first || state.enabled != view.shown.enabled) widget->Enable(state.enabled);
  if (view.first || state.visible != view.shown.visible) widget->Show(state.visible);
  const bool placed = view.kind != ViewKind::DropDown && view.kind != ViewKind::Icon;
  if (placed && (view.first || std::memcmp(&state.place, &view.shown.place, sizeof(RECT)) != 0)) {
    widget->SetSize(PlaceOnScreen(view.topLevel, GetParent(view.window), state.place));
  }
}

void SyncLabelColour(HWND control, wxWindow* widget) {
  ControlPaint paint;
  SendMessage(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&paint), reinterpret_cast<LPARAM>(control));
  if (paint.textColourSet) {
    widget->SetForegroundColour(wxColour(GetRValue(paint.textColour), GetGValue(paint.textColour), GetBValue(paint.textColour)));
  }
}

void GrowForPages(HWND control, View& view, const std::vector<HWND>& pages, LONG tabsBottom) {
  auto* tabs = static_cast<wxNotebook*>(view.widget);
  int pageHeight = 0;
  for (HWND page : pages) {
    auto found = Views().find(page);
    if (found != Views().end()) pageHeight = std::max(pageHeight, found->second.templateHeight);
  }
  const wxSize wanted = tabs->CalcSizeFromPage(wxSize(tabs->GetSize().x, pageHeight));
  Growth growth{tabsBottom, std::max(0, wanted.y - tabs->GetSize().y)};
  Growths()[view.topLevel] = growth;
  if (growth.delta == 0 || GetParent(control) != view.topLevel) return;
  tabs->SetSize(tabs->GetSize().x, tabs->GetSize().y + growth.delta);
  for (auto& [window, other] : Views()) {
    if (other.topLevel != view.topLevel || &other == &view || GetParent(window) != view.topLevel) continue;
    if (other.kind != ViewKind::TopDialog && other.shown.place.top >= growth.below) other.widget->Move(
        PlaceOnScreen(view.topLevel, view.topLevel, other.shown.place).GetPosition());
  }
  wxWindow* dialog = FindView(view.topLevel);
  const wxSize client = dialog->GetClientSize();
  dialog->SetClientSize(client.x, client.y + growth.delta);
}

void SyncTabs(HWND control, View& view, const ControlState& state) {
  auto* tabs = static_cast<wxNotebook*>(view.widget);
  std::vector<HWND> pages;
  for (HWND child = FindWindowEx(control, nullptr, nullptr, nullptr); child;
       child = FindWindowEx(control, child, nullptr, nullptr)) {
    pages.push_back(child);
  }
  for (std::size_t i = tabs->GetPageCount(); i < state.items.size() && i < pages.size(); ++i) {
    wxWindow* page = FindView(pages[i]);
    if (!page) break;
    page->Show();  // the tab of a hidden page would not show
    std::string title = state.items[i];
    std::erase(title, '&');
    tabs->AddPage(page, Text(title), false);
  }
  if (tabs->GetPageCount() > 0 && !Growths().count(view.topLevel)) GrowForPages(control, view, pages, state.place.bottom);
  if (state.selection >= 0 && static_cast<std::size_t>(state.selection) < tabs->GetPageCount() &&
      tabs->GetSelection() != state.selection) {
    tabs->ChangeSelection(static_cast<std::size_t>(state.selection));
  }
}

void SyncControl(HWND control, View& view) {
  ControlState state;
  if (!platform::user::ReadControlState(control, state)) return;
  SyncCommon(view, state);
  const bool textChanged = view.first || state.text != view.shown.text;
  switch (view.kind) {
    case ViewKind::PushButton:
    case ViewKind::GroupBox:
      if (textChanged) view.widget->SetLabel(Text(state.text));
      break;
    case ViewKind::CheckBox:
      if (textChanged) view.widget->SetLabel(Text(state.text));
      static_cast<wxCheckBox*>(view.widget)->SetValue(state.check == BST_CHECKED);
      break;
    case ViewKind::RadioButton:
      if (textChanged) view.widget->SetLabel(Text(state.text));
      if (state.check == BST_CHECKED) static_cast<wxRadioButton*>(view.widget)->SetValue(true);
      break;
    case ViewKind::Edit: {
      auto* edit = static_cast<wxTextCtrl*>(view.widget);
      if (edit->GetValue() != Text(state.text)) edit->ChangeValue(Text(state.text));
      if (view.first || state.textLimit != view.shown.textLimit) edit->SetMaxLength(static_cast<unsigned long>(state.textLimit));
      break;
    }
    case ViewKind::Label:
      if (textChanged) {
        view.widget->SetLabel(Text(state.text));
        SyncLabelColour(control, view.widget);
      }
      break;
    case ViewKind::DropDown: {
      auto* list = static_cast<wxChoice*>(view.widget);
      if (view.first || state.items != view.shown.items) {
        list->Clear();
        for (const std::string& item : state.items) list->Append(Text(item));
      }
      list->SetSelection(state.selection >= 0 ? state.selection : wxNOT_FOUND);
      break;
    }
    case ViewKind::CheckList: {
      auto* list = static_cast<wxCheckListBox*>(view.widget);
      if (view.first || state.items != view.shown.items) {
        list->Clear();
        for (const std::string& item : state.items) list->Append(Text(item));
      }
      for (std::size_t i = 0; i < state.itemChecks.size(); ++i) {
        if (list->IsChecked(static_cast<unsigned>(i)) != (state.itemChecks[i] != 0)) list->Check(static_cast<unsigned>(i), state.itemChecks[i] != 0);
      }
      if (list->GetSelection() != state.selection) {
        if (state.selection >= 0) list->SetSelection(state.selection);
        else if (list->GetSelection() != wxNOT_FOUND) list->Deselect(list->GetSelection());
      }
      break;
    }
    case ViewKind::Tabs:
      SyncTabs(control, view, state);
      break;
    default:
      break;
  }
  view.shown = state;
  view.first = false;
}

// A window placed wholly outside the screen, as the hidden main window parks itself, can be
// seen by nobody. Its widget stays unmapped: on X a mapped window is viewable wherever it is,
// and the toolkit places a shown dialog on the screen.
bool WhollyOffScreen(HWND window) {
  RECT place{};
  if (!GetWindowRect(window, &place)) return false;
  return place.right <= 0 || place.bottom <= 0 || place.left >= GetSystemMetrics(SM_CXSCREEN) ||
         place.top >= GetSystemMetrics(SM_CYSCREEN);
}

void SyncDialog(HWND dialog, View& view) {
  const bool enabled = IsWindowEnabled(dialog) != FALSE;
  if (view.kind == ViewKind::TopDialog) {
    const bool visible = (GetWindowLong(dialog, GWL_STYLE) & WS_VISIBLE) != 0 && !WhollyOffScreen(dialog);
    auto* window = static_cast<wxDialog*>(view.widget);
    if (view.first || enabled != view.shown.enabled) window->Enable(enabled);
    if (window->IsShown() != visible) window->Show(visible);
    if (visible && !view.shown.visible) {
      // Centred once shown, when the toolkit knows the frame's real size.
      window->CallAfter([window] { window->CentreOnScreen(); });
      window->Raise();
    }
    view.shown.visible = visible;
  } else if (!IsPageOfTabs(view.widget)) {
    const bool visible = (GetWindowLong(dialog, GWL_STYLE) & WS_VISIBLE) != 0;
    RECT place{};
    GetWindowRect(dialog, &place);
    if (view.first || std::memcmp(&place, &view.shown.place, sizeof(RECT)) != 0) view.widget->SetSize(RectOf(place));
    view.shown.place = place;
    if (view.widget->IsShown() != visible) view.widget->Show(visible);
    // A window that comes on screen (its page chosen, its dialog shown) paints itself again:
    // what it drew while hidden never reached the screen.
    const bool onScreen = view.widget->IsShownOnScreen();
    if (onScreen && !view.onScreen) InvalidateRect(dialog, nullptr, TRUE);
    view.onScreen = onScreen;
  }
  platform::user::WindowPixels picture;
  if (platform::user::ReadWindowPixels(dialog, picture) && picture.serial != view.pictureSerial) {
    wxImage image(picture.width, picture.height);
    unsigned char* rgb = image.GetData();
    for (std::uint32_t pixel : picture.pixels) {
      *rgb++ = static_cast<unsigned char>(pixel >> 16);
      *rgb++ = static_cast<unsigned char>(pixel >> 8);
      *rgb++ = static_cast<unsigned char>(pixel);
    }
    view.picture = wxBitmap(image);
    view.pictureSerial = picture.serial;
    view.widget->Refresh(false);
  }
  view.shown.enabled = enabled;
  view.first = false;
}

void DropDeadViews() {
  std::vector<HWND> deadTopLevels;
  for (auto& [window, view] : Views()) {
    if (view.kind == ViewKind::TopDialog && !IsWindow(window)) deadTopLevels.push_back(window);
  }
  for (HWND top : deadTopLevels) {
    Growths().erase(top);
    Views()[top].widget->Destroy();
    std::erase_if(Views(), [top](const auto& entry) { return entry.second.topLevel == top; });
  }
  std::erase_if(Views(), [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace

wxWindow* FindView(HWND window) {
  auto found = Views().find(window);
  return found == Views().end() ? nullptr : found->second.widget;
}

bool BuildDialogViews(HWND dialog, UINT templateId) {
  const platform::user::DialogTemplate* layout = platform::user::FindDialogTemplate(templateId);
  if (!layout) return true;
  // The places follow the dialog units of the templates' own font (6 × 13 pixels), which
  // the pixel places of the pages (the demo window) rely on; the font on screen is the
  // largest size, up to the template's, whose letters fit those units.
  const wxFont font = FittingFont(*layout);
  if (!platform::user::BuildDialogFromTemplate(dialog, templateId, platform::user::DialogBaseUnits{})) return false;
  wxWindow* widget = MakeDialogWidget(dialog, *layout, font);
  if (!widget) return true;  // a page of a dialog without widgets: the controls alone
  const bool child = (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) != 0;
  View& view = Views()[dialog];
  view.window = dialog;
  view.widget = widget;
  RECT size{};
  GetWindowRect(dialog, &size);
  view.templateHeight = size.bottom - size.top;
  view.kind = child ? ViewKind::ChildDialog : ViewKind::TopDialog;
  view.topLevel = TopLevelOf(dialog);
  for (HWND control = FindWindowEx(dialog, nullptr, nullptr, nullptr); control;
       control = FindWindowEx(dialog, control, nullptr, nullptr)) {
    ControlState state;
    if (!platform::user::ReadControlState(control, state)) continue;
    const ViewKind kind = KindOf(state);
    wxWindow* controlWidget = MakeControlWidget(control, state, kind, widget);
    if (!controlWidget) continue;
    View& controlView = Views()[control];
    controlView.window = control;
    controlView.widget = controlWidget;
    controlView.kind = kind;
    controlView.topLevel = view.topLevel;
  }
  return true;
}

void SyncAllViews() {
  if (g_syncing) return;
  g_syncing = true;
  DropDeadViews();
  for (auto& [window, view] : Views()) {
    if (view.kind == ViewKind::TopDialog || view.kind == ViewKind::ChildDialog) {
      SyncDialog(window, view);
    } else {
      SyncControl(window, view);
    }
  }
  g_syncing = false;
}

bool ViewShown(HWND window) {
  wxWindow* widget = FindView(window);
  return widget && widget->IsShownOnScreen();
}

bool ViewScreenRect(HWND window, RECT* rect) {
  wxWindow* widget = FindView(window);
  if (!widget || !rect) return false;
  const wxRect place = widget->GetScreenRect();
  *rect = RECT{place.x, place.y, place.x + place.width, place.y + place.height};
  return true;
}

bool ViewListItemPoint(HWND list, int item, POINT* at) {
  auto* widget = dynamic_cast<wxCheckListBox*>(FindView(list));
  if (!widget || !at || item < 0 || static_cast<unsigned>(item) >= widget->GetCount()) return false;
  widget->EnsureVisible(item);
  // The rows the item covers, found by asking the list which item lies under each line.
  const wxSize client = widget->GetClientSize();
  int first = -1;
  int last = -1;
  for (int y = 0; y < client.y; ++y) {
    if (widget->HitTest(client.x / 2, y) != item) continue;
    if (first < 0) first = y;
    last = y;
  }
  if (first < 0) return false;
  const wxPoint screen = widget->ClientToScreen(wxPoint(client.x / 2, (first + last) / 2));
  *at = POINT{screen.x, screen.y};
  return true;
}

std::vector<std::string> ViewTabTitles(HWND tabControl) {
  std::vector<std::string> titles;
  if (auto* tabs = dynamic_cast<wxNotebook*>(FindView(tabControl))) {
    for (std::size_t i = 0; i < tabs->GetPageCount(); ++i) titles.push_back(tabs->GetPageText(i).utf8_string());
  }
  return titles;
}

int ViewSelectedTab(HWND tabControl) {
  auto* tabs = dynamic_cast<wxNotebook*>(FindView(tabControl));
  return tabs ? tabs->GetSelection() : -1;
}

void DropAllViews() {
  for (auto& [window, view] : Views()) {
    if (view.kind == ViewKind::TopDialog) view.widget->Destroy();
  }
  Views().clear();
}

}  // namespace platform::gui
