// The shell's tray area and pop-up menus on the real desktop.
#include "platform/gui/shell_glue.h"

#include <set>
#include <utility>

#include "platform/gui/gui_desktop.h"
#include "platform/user/resources.h"

#if __has_include("platform/shell/shell.h")
#include "platform/shell/shell.h"
// Keeps the GUI's tray icons in step with the shell's list and shows the shell's menus as pop-ups.
// Each sync adds icons that are new and removes those gone, with the shown set as its memory
// between calls. Without the shell header, stubs take over and clicks are posted straight to the
// owner.
#define VELLORA_GUI_HAS_SHELL 1
#endif

namespace platform::gui {

#ifdef VELLORA_GUI_HAS_SHELL
namespace {

std::set<std::pair<HWND, UINT>>& ShownShellIcons() {  // GUI thread only
  static auto* shown = new std::set<std::pair<HWND, UINT>>();
  return *shown;
}

// The point and window are unused: PresentPopupMenu finds its own place.
UINT PresentShellMenu(const std::vector<platform::shell::MenuItem>& items, POINT, HWND) {
  std::vector<PopupItem> popup;
  for (const auto& item : items) popup.push_back(PopupItem{item.id, item.text, item.isDefault});
  return PresentPopupMenu(popup);
}

}  // namespace

void InstallShellGlue() { platform::shell::SetMenuPresenter(PresentShellMenu); }

void RemoveShellGlue() {
  platform::shell::SetMenuPresenter(nullptr);
  // RemoveTrayIcon leaves this set alone, so the loop may walk it; it is cleared afterwards.
  for (const auto& [owner, id] : ShownShellIcons()) RemoveTrayIcon(owner, id);
  ShownShellIcons().clear();
}

void SyncShellTrayIcons() {
  std::set<std::pair<HWND, UINT>> wanted;
  for (const NOTIFYICONDATA& icon : platform::shell::TrayIcons()) {
    const std::pair<HWND, UINT> key{icon.hWnd, icon.uID};
    wanted.insert(key);
    if (ShownShellIcons().count(key)) continue;
    // Only a successful show is recorded, so a failed icon is tried again at the next sync.
    if (ShowTrayIcon(icon.hWnd, icon.uID, icon.uCallbackMessage, IconResourceId(icon.hIcon), icon.szTip)) {
      ShownShellIcons().insert(key);
    }
  }
  for (auto it = ShownShellIcons().begin(); it != ShownShellIcons().end();) {
    if (wanted.count(*it)) {
      ++it;
      continue;
    }
    RemoveTrayIcon(it->first, it->second);
    // erase returns the following element, which keeps the loop valid after a removal.
    it = ShownShellIcons().erase(it);
  }
}

void ReportTrayClick(HWND owner, UINT id, UINT callbackMessage, UINT mouseMessage, POINT at) {
  // The message is posted only when the shell did not take the click, so the owner is not told
  // twice.
  if (platform::shell::ClickTrayIcon(owner, id, mouseMessage, at)) return;
  PostMessage(owner, callbackMessage, id, static_cast<LPARAM>(mouseMessage));
}

#else

void InstallShellGlue() {}
void RemoveShellGlue() {}
void SyncShellTrayIcons() {}
void ReportTrayClick(HWND owner, UINT id, UINT callbackMessage, UINT mouseMessage, POINT) {
  PostMessage(owner, callbackMessage, id, static_cast<LPARAM>(mouseMessage));
}

#endif

}  // namespace platform::gui
