// The notification-area icon (the toolkit's tray icon, embedded by the desktop's tray) and the
// pop-up menu with its default item in bold.
// The platform's names first: the toolkit's headers define TRUE and FALSE as macros.
#include "platform/wintypes.h"
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/taskbar.h>

#include <map>
#include <memory>

#include "platform/gui/gui_desktop.h"
#include "platform/gui/resource_images.h"
#include "platform/gui/shell_glue.h"
#include "platform/user/controls.h"
// GTK after the platform: its TRUE and FALSE are macros.
#include <gtk/gtk.h>

namespace platform::gui {
namespace {

class TrayIcon : public wxTaskBarIcon {
 public:
  TrayIcon(HWND owner, UINT id, UINT callbackMessage) : owner_(owner), id_(id), callbackMessage_(callbackMessage) {
    // GTK's tray reports the menu request of a right click as one event, on the press.
    Bind(wxEVT_TASKBAR_RIGHT_DOWN, [this](wxTaskBarIconEvent&) { Report(WM_RBUTTONUP); });
    Bind(wxEVT_TASKBAR_LEFT_UP, [this](wxTaskBarIconEvent&) { Report(WM_LBUTTONUP); });
    Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { Report(WM_LBUTTONDBLCLK); });
  }

 private:
  void Report(UINT mouseMessage);

  HWND owner_;
  UINT id_;
  UINT callbackMessage_;
};

// GUI thread only.
struct TrayState {
  std::map<std::pair<HWND, UINT>, std::unique_ptr<TrayIcon>> icons;
  TrayIcon* lastClicked = nullptr;
  std::vector<std::string> lastMenuMarkup;
};

TrayState& Tray() {
  static auto* tray = new TrayState();
  return *tray;
}

void TrayIcon::Report(UINT mouseMessage) {
  Tray().lastClicked = this;
  const wxPoint at = wxGetMousePosition();
  SetCursorPos(at.x, at.y);
  ReportTrayClick(owner_, id_, callbackMessage_, mouseMessage, POINT{at.x, at.y});
}

// The label widget of a menu item as the toolkit made it.
GtkLabel* LabelOf(wxMenuItem* item) {
  auto* widget = static_cast<GtkWidget*>(item->GetMenuItem());
  GtkWidget* child = widget && GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : nullptr;
  return child && GTK_IS_LABEL(child) ? GTK_LABEL(child) : nullptr;
}

// "&Options" as GTK mnemonic markup in bold: "<b>_Options</b>".
std::string BoldMnemonicMarkup(const std::string& text) {
  std::string markup = "<b>";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') {
      markup += '_';
      continue;
    }
    gchar* escaped = g_markup_escape_text(&text[i], 1);
    markup += escaped;
    g_free(escaped);
  }
  return markup + "</b>";
}

}  // namespace

bool ShowTrayIcon(HWND owner, UINT id, UINT callbackMessage, UINT iconResource, const std::string& tip) {
  if (!GuiDesktopRunning()) return false;
  auto& slot = Tray().icons[{owner, id}];
  if (!slot) slot = std::make_unique<TrayIcon>(owner, id, callbackMessage);
  wxIcon icon;
  icon.CopyFromBitmap(IconBitmapOf(iconResource, 24));
  return slot->SetIcon(wxBitmapBundle::FromIconBundle(IconBundleOf(iconResource)), wxString::FromUTF8(tip.c_str())) ||
         slot->SetIcon(icon, wxString::FromUTF8(tip.c_str()));
}

bool RemoveTrayIcon(HWND owner, UINT id) {
  auto found = Tray().icons.find({owner, id});
  if (found == Tray().icons.end()) return false;
  if (Tray().lastClicked == found->second.get()) Tray().lastClicked = nullptr;
  found->second->RemoveIcon();
  Tray().icons.erase(found);
  return true;
}

UINT PresentPopupMenu(const std::vector<PopupItem>& items) {
  if (!GuiDesktopRunning()) return 0;
  wxMenu menu;
  std::vector<std::string> markup;
  // The toolkit's menu ids stay below 0x7FFF; an item's position (plus one) stands for its id.
  for (std::size_t position = 0; position < items.size(); ++position) {
    const PopupItem& item = items[position];
    if (item.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    wxMenuItem* entry = menu.Append(static_cast<int>(position + 1), wxString::FromUTF8(item.text.c_str()));
    GtkLabel* label = LabelOf(entry);
    if (label && item.isDefault) gtk_label_set_markup_with_mnemonic(label, BoldMnemonicMarkup(item.text).c_str());
    markup.emplace_back(label ? gtk_label_get_label(label) : item.text);
  }
  Tray().lastMenuMarkup = markup;
  UINT chosen = 0;
  menu.Bind(wxEVT_MENU, [&chosen, &items](wxCommandEvent& event) {
    const auto position = static_cast<std::size_t>(event.GetId() - 1);
    if (position < items.size()) chosen = items[position].id;
  });
  if (TrayIcon* icon = Tray().lastClicked) {
    icon->PopupMenu(&menu);
  } else {
    // Without a clicked icon the menu appears at the pointer over a small frame of its own.
    wxFrame anchor(nullptr, wxID_ANY, "", wxGetMousePosition(), wxSize(1, 1), wxFRAME_NO_TASKBAR | wxBORDER_NONE);
    anchor.Show();
    anchor.PopupMenu(&menu, anchor.ScreenToClient(wxGetMousePosition()));
  }
  return chosen;
}

std::vector<std::string> LastMenuMarkup() { return Tray().lastMenuMarkup; }

}  // namespace platform::gui
