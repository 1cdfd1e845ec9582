// Widgets for the platform's dialogs, and the loop that keeps every widget in line with its
// window. What is particular to a kind of control lives in its description (view.h).
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include "platform/gui/dialog_views.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstring>

#include "platform/gui/gui_desktop.h"
#include "platform/gui/resource_images.h"
#include "platform/gui/view_input.h"
#include "platform/kernel/kernel.h"
#include "platform/user/controls.h"
#include "platform/user/controls/control.h"
#include "platform/user/paint.h"
#include "platform/user/system_params.h"
#include "platform/user/template_dialogs.h"
#include "platform/user/window_pixels.h"

namespace platform::gui {
namespace {

using platform::user::ControlState;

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

// The places follow the dialog units of the templates' own font (6 × 13 pixels), which the
// pixel places of the pages (the demo window) rely on; the font on screen is the largest size,
// up to the template's, whose letters fit those units.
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

bool IsPageOfTabs(wxWindow* widget) { return widget && dynamic_cast<wxNotebook*>(widget->GetParent()); }

// A window placed wholly outside the screen, as the hidden main window parks itself, can be
// seen by nobody. Its widget stays unmapped: on X a mapped window is viewable wherever it is,
// and the toolkit places a shown dialog on the screen.
bool WhollyOffScreen(HWND window) {
  RECT place{};
  if (!GetWindowRect(window, &place)) return false;
  return place.right <= 0 || place.bottom <= 0 || place.left >= GetSystemMetrics(SM_CXSCREEN) ||
         place.top >= GetSystemMetrics(SM_CYSCREEN);
}

// A control of another thread, as far as it may be read here (see OfOtherThread): what the
// window manager keeps, and from the widget what the user changes there.
bool ReadOtherThreadsControl(const View& view, ControlState& state) {
  const HWND control = view.window;
  if (!IsWindow(control)) return false;
  state = view.shown;
  state.style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
  state.text = platform::user::WindowTextOf(control);
  state.visible = IsWindowVisible(control) != FALSE;
  state.enabled = IsWindowEnabled(control) != FALSE;
  GetWindowRect(control, &state.place);
  if (!view.first && view.kind->readBack) view.kind->readBack(view, state);
  return true;
}

// The controls of a dialog just built, read on the dialog's own thread.
std::vector<std::pair<HWND, ControlState>> ReadBuiltControls(HWND dialog) {
  std::vector<std::pair<HWND, ControlState>> controls;
  for (HWND control : platform::user::ChildrenOf(dialog)) {
    ControlState state;
    if (platform::user::ReadControlState(control, state)) controls.emplace_back(control, std::move(state));
  }
  return controls;
}

// The toolkit destroys a top-level widget at its next idle time, and leaves the last one shown
// until then (a question with no other window of the program on screen would stay up until
// the next click): hidden at once.
void DestroyTopWidget(wxWindow* widget) {
  widget->Hide();
  widget->Destroy();
}

}  // namespace

// Dialogs of other threads change without a word to the GUI thread: while one has widgets,
// they are brought in line with it every 30 ms.
class DialogViews::OtherThreadsTimer : public wxTimer {
 public:
  explicit OtherThreadsTimer(DialogViews& views) : views_(views) {}
  void Notify() override { views_.SyncAll(); }

 private:
  DialogViews& views_;
};

DialogViews::DialogViews() = default;

DialogViews::~DialogViews() {
  otherThreadsTimer_.reset();
  for (auto& [window, view] : views_) {
    if (view.topDialog) DestroyTopWidget(view.widget);
  }
}

wxWindow* DialogViews::Find(HWND window) const {
  const View* view = FindViewOf(window);
  return view ? view->widget : nullptr;
}

const View* DialogViews::FindViewOf(HWND window) const {
  auto found = views_.find(window);
  return found == views_.end() ? nullptr : &found->second;
}

bool DialogViews::TopLevelGrown(HWND topLevel) const {
  const View* top = FindViewOf(topLevel);
  return top && top->growth.decided;
}

void DialogViews::GrowTopLevel(HWND topLevel, LONG below, int delta) {
  auto found = views_.find(topLevel);
  if (found == views_.end()) return;
  View& top = found->second;
  top.growth = TabGrowth{true, below, delta};
  if (delta == 0) return;
  for (auto& [window, other] : views_) {
    if (!other.kind || other.topLevel != topLevel || GetParent(window) != topLevel) continue;
    if (other.shown.place.top >= below && !dynamic_cast<wxNotebook*>(other.widget)) {
      other.widget->Move(other.kind->layout(other.widget, PlaceInParent(other, other.shown.place)).GetPosition());
    }
  }
  const wxSize client = top.widget->GetClientSize();
  top.widget->SetClientSize(client.x, client.y + delta);
}

// A control's place in its parent widget: moved down when it lies below the tabs of a dialog
// that grew for them.
wxRect DialogViews::PlaceInParent(const View& view, const RECT& place) const {
  wxRect rect = RectOf(place);
  const View* top = FindViewOf(view.topLevel);
  if (top && top->growth.decided && GetParent(view.window) == view.topLevel && place.top >= top->growth.below) {
    rect.y += top->growth.delta;
  }
  return rect;
}

// Return presses the focused push button (the toolkit does that) or else the dialog's default
// push button; null when it has none.
const View* DialogViews::DefaultButtonOf(HWND dialog) const {
  for (const auto& [window, view] : views_) {
    if (view.kind && dynamic_cast<wxButton*>(view.widget) && view.topLevel == dialog && GetParent(window) == dialog &&
        (view.shown.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && view.shown.visible && view.shown.enabled) {
      return &view;
    }
  }
  return nullptr;
}

void DialogViews::PaintPicture(HWND window, wxWindow* widget) const {
  wxPaintDC paint(widget);
  const View* view = FindViewOf(window);
  if (view && view->picture.IsOk()) paint.DrawBitmap(view->picture, 0, 0);
}

wxWindow* DialogViews::MakeTopDialogWidget(HWND dialog, const platform::user::DialogTemplate& layout,
                                           const wxFont& font) {
  RECT place{};
  GetWindowRect(dialog, &place);
  auto* window = new wxDialog(nullptr, wxID_ANY, Text(layout.caption ? layout.caption : ""),
                              wxPoint(place.left, place.top), wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  window->SetFont(font);
  window->SetClientSize(place.right - place.left, place.bottom - place.top);
  window->CentreOnScreen();
  window->SetIcons(IconBundleOf(128));
  window->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& event) {
    if (event.CanVeto()) event.Veto();
    PressCloseBoxOf(dialog);
  });
  window->Bind(wxEVT_CHAR_HOOK, [this, dialog](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) return PressEscapeIn(dialog);
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (enter && !dynamic_cast<wxButton*>(wxWindow::FindFocus())) {
      if (const View* button = DefaultButtonOf(dialog)) return PressButton(button->window, button->shown.id);
    }
    event.Skip();
  });
  return window;
}

wxWindow* DialogViews::MakeDialogWidget(HWND dialog, const platform::user::DialogTemplate& layout, const wxFont& font) {
  if (!(GetWindowLong(dialog, GWL_STYLE) & WS_CHILD)) return MakeTopDialogWidget(dialog, layout, font);
  wxWindow* parent = Find(GetParent(dialog));
  if (!parent) return nullptr;
  RECT place{};
  GetWindowRect(dialog, &place);
  auto* panel = new wxPanel(parent, wxID_ANY, wxPoint(place.left, place.top),
                            wxSize(place.right - place.left, place.bottom - place.top));
  panel->SetFont(font);
  panel->Hide();
  panel->Bind(wxEVT_PAINT, [this, dialog, panel](wxPaintEvent&) { PaintPicture(dialog, panel); });
  panel->Bind(wxEVT_MOTION, [dialog, panel](wxMouseEvent& event) { AskForCursor(dialog, panel, event); });
  return panel;
}

// The widgets of a dialog and its controls (GUI thread).
void DialogViews::MakeViews(HWND dialog, const platform::user::DialogTemplate& layout,
                            const std::vector<std::pair<HWND, ControlState>>& controls) {
  if (!IsWindow(dialog) || views_.count(dialog)) return;
  wxWindow* widget = MakeDialogWidget(dialog, layout, FittingFont(layout));
  if (!widget) return;  // a page of a dialog without widgets: the controls alone
  View& view = views_[dialog];
  view.window = dialog;
  view.widget = widget;
  RECT size{};
  GetWindowRect(dialog, &size);
  view.templateHeight = size.bottom - size.top;
  view.topDialog = (GetWindowLong(dialog, GWL_STYLE) & WS_CHILD) == 0;
  view.topLevel = TopLevelOf(dialog);
  view.otherThread = OfOtherThread(dialog);
  for (const auto& [control, state] : controls) {
    const ControlKind* kind = KindOf(state);
    if (!kind) continue;
    wxWindow* controlWidget = kind->make(control, state, widget);
    if (!controlWidget) continue;
    View& controlView = views_[control];
    controlView.window = control;
    controlView.widget = controlWidget;
    controlView.kind = kind;
    controlView.topLevel = view.topLevel;
    controlView.otherThread = view.otherThread;
    controlView.shown = state;  // a control of another thread starts from what its own thread read
    // Laid out before the toolkit ever sizes the dialog: showing it allocates every widget.
    controlWidget->SetSize(kind->layout(controlWidget, PlaceInParent(controlView, state.place)));
  }
}

bool DialogViews::Build(HWND dialog, UINT templateId) {
  const platform::user::DialogTemplate* layout = platform::user::FindDialogTemplate(templateId);
  if (!layout) return true;
  if (!platform::user::BuildDialogFromTemplate(dialog, templateId, platform::user::DialogBaseUnits{})) return false;
  std::vector<std::pair<HWND, ControlState>> controls = ReadBuiltControls(dialog);
  if (wxIsMainThread()) {
    if (DialogViews* views = RunningDialogViews()) views->MakeViews(dialog, *layout, controls);
    return true;
  }
  // The toolkit is used on its own thread only: a dialog that another thread runs (the
  // wallpaper watcher's question) gets its widgets there, and its run never waits for them.
  if (!wxTheApp) return true;
  wxTheApp->CallAfter([dialog, layout, controls = std::move(controls)] {
    DialogViews* views = RunningDialogViews();
    if (!views) return;
    views->MakeViews(dialog, *layout, controls);
    views->SyncAll();
  });
  return true;
}

// ---- Sync -----------------------------------------------------------------------------------

void DialogViews::SyncControl(View& view) {
  ControlState state;
  const bool read = view.otherThread ? ReadOtherThreadsControl(view, state)
                                     : platform::user::ReadControlState(view.window, state);
  if (!read) return;
  wxWindow* widget = view.widget;
  if (view.first || state.enabled != view.shown.enabled) widget->Enable(state.enabled);
  if (view.first || state.visible != view.shown.visible) widget->Show(state.visible);
  if (view.first || std::memcmp(&state.place, &view.shown.place, sizeof(RECT)) != 0) {
    widget->SetSize(view.kind->layout(widget, PlaceInParent(view, state.place)));
  }
  view.kind->write(*this, view, state);
  view.shown = state;
  view.first = false;
}

void DialogViews::SyncTopDialog(View& view, bool enabled) {
  const HWND dialog = view.window;
  const bool visible = (GetWindowLong(dialog, GWL_STYLE) & WS_VISIBLE) != 0 && !WhollyOffScreen(dialog);
  auto* window = static_cast<wxDialog*>(view.widget);
  if (view.first || enabled != view.shown.enabled) window->Enable(enabled);
  if (window->IsShown() != visible) window->Show(visible);
  if (visible && !view.shown.visible) {
    // Centred once shown, when the toolkit knows the frame's real size. On a display without
    // a window manager the toolkit does not move the window to the place it was given before
    // it was shown: a step away and back makes it go there.
    window->CallAfter([window] {
      window->CentreOnScreen();
      const wxPoint centred = window->GetPosition();
      window->Move(centred.x + 1, centred.y);
      window->Move(centred);
    });
    window->Raise();
  }
  view.shown.visible = visible;
}

void DialogViews::SyncChildDialog(View& view) {
  if (IsPageOfTabs(view.widget)) return;  // the tabs show and hide their pages
  const HWND dialog = view.window;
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

void DialogViews::SyncPicture(View& view) {
  platform::user::WindowPixels picture;
  if (!platform::user::ReadWindowPixels(view.window, picture) || picture.serial == view.pictureSerial) return;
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

void DialogViews::SyncDialog(View& view) {
  const bool enabled = IsWindowEnabled(view.window) != FALSE;
  if (view.topDialog) {
    SyncTopDialog(view, enabled);
  } else {
    SyncChildDialog(view);
  }
  SyncPicture(view);
  view.shown.enabled = enabled;
  view.first = false;
}

// The toolkit's focus follows the platform's when the dialog code moves it to a control (a
// field that failed its check); the user's own moves stay the toolkit's.
void DialogViews::SyncFocus() {
  const HWND focus = GetFocus();
  if (focus == focusShown_) return;
  const View* view = FindViewOf(focus);
  if (view && view->kind && !view->otherThread) {
    if (!view->widget->IsShownOnScreen()) return;  // tried again once it is on screen
    view->widget->SetFocus();
  }
  focusShown_ = focus;
}

void DialogViews::DropDeadViews() {
  std::vector<HWND> deadTopLevels;
  for (auto& [window, view] : views_) {
    if (view.topDialog && !IsWindow(window)) deadTopLevels.push_back(window);
  }
  for (HWND top : deadTopLevels) {
    DestroyTopWidget(views_[top].widget);
    std::erase_if(views_, [top](const auto& entry) { return entry.second.topLevel == top; });
  }
  std::erase_if(views_, [](const auto& entry) { return !IsWindow(entry.first); });
}

void DialogViews::WatchOtherThreadsDialogs() {
  const bool wanted = std::any_of(views_.begin(), views_.end(), [](const auto& entry) {
    return entry.second.otherThread && entry.second.topDialog;
  });
  if (wanted && !otherThreadsTimer_) {
    otherThreadsTimer_ = std::make_unique<OtherThreadsTimer>(*this);
    otherThreadsTimer_->Start(30);
  } else if (!wanted && otherThreadsTimer_) {
    otherThreadsTimer_.reset();
  }
}

void DialogViews::SyncAll() {
  if (syncing_) return;
  syncing_ = true;
  DropDeadViews();
  for (auto& [window, view] : views_) {
    if (view.kind) {
      SyncControl(view);
    } else {
      SyncDialog(view);
    }
  }
  SyncFocus();
  WatchOtherThreadsDialogs();
  syncing_ = false;
}

// ---- What the widgets show, for tests -------------------------------------------------------

wxWindow* FindView(HWND window) {
  const DialogViews* views = RunningDialogViews();
  return views ? views->Find(window) : nullptr;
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

int ShownToolkitWindows() {
  return static_cast<int>(std::count_if(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                        [](const wxWindow* window) { return window->IsShown(); }));
}

int ViewSelectedTab(HWND tabControl) {
  auto* tabs = dynamic_cast<wxNotebook*>(FindView(tabControl));
  return tabs ? tabs->GetSelection() : -1;
}

}  // namespace platform::gui
