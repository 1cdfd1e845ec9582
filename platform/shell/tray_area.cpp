// The notification area: the icons the shell shows and clicks on them.
#include <cstring>
#include <mutex>

#include "platform/shell/shell.h"
#include "platform/shell/tray_area.h"

namespace platform::shell {
namespace {

// `lock` guards both fields.
struct TrayArea {
  std::mutex lock;
  std::vector<NOTIFYICONDATA> icons;
  POINT lastPointer{0, 0};
};

TrayArea& Tray() {
  static TrayArea* tray = new TrayArea();
  return *tray;
}

// Owner and id together identify an icon, so two windows may use the same id. Call it with the
// tray lock held and keep the lock while using the iterator.
std::vector<NOTIFYICONDATA>::iterator Find(std::vector<NOTIFYICONDATA>& icons, HWND owner, UINT id) {
  for (auto it = icons.begin(); it != icons.end(); ++it) {
    if (it->hWnd == owner && it->uID == id) return it;
  }
  return icons.end();
}

// Takes the fields the flags name into `icon`.
void TakeFields(NOTIFYICONDATA& icon, const NOTIFYICONDATA& data) {
  // Flags add up over calls: an icon added with NIF_MESSAGE (1) and later changed with NIF_TIP (4)
  // holds 5, so its callback stays usable. Fields whose flag is not in `data` keep their old
  // value.
  icon.uFlags |= data.uFlags;
  if (data.uFlags & NIF_MESSAGE) icon.uCallbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) icon.hIcon = data.hIcon;
  if (data.uFlags & NIF_TIP) {
    // Copies the whole buffer without looking for an end, then forces a null into the last byte,
    // so a tip has at most 63 characters.
    std::memcpy(icon.szTip, data.szTip, sizeof(icon.szTip));
    icon.szTip[sizeof(icon.szTip) - 1] = '\0';
  }
}

}  // namespace

void ForgetTrayIcons() {
  std::lock_guard guard(Tray().lock);
  // The last pointer position is kept; only the icons go.
  Tray().icons.clear();
}

std::vector<NOTIFYICONDATA> TrayIcons() {
  std::lock_guard guard(Tray().lock);
  return Tray().icons;
}

bool ClickTrayIcon(HWND owner, UINT id, UINT mouseMessage, POINT at) {
  UINT callback = 0;
  {
    std::lock_guard guard(Tray().lock);
    auto icon = Find(Tray().icons, owner, id);
    // An icon that never named a callback message cannot be clicked; the pointer position then
    // stays as it was.
    if (icon == Tray().icons.end() || !(icon->uFlags & NIF_MESSAGE)) return false;
    callback = icon->uCallbackMessage;
    // Stored before the message is posted, so an owner that calls LastTrayPointer while handling
    // the click finds this position.
    Tray().lastPointer = at;
  }
  return PostMessage(owner, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

POINT LastTrayPointer() {
  std::lock_guard guard(Tray().lock);
  return Tray().lastPointer;
}

}  // namespace platform::shell

using namespace platform::shell;

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data) {
  // ShellRunning takes the shell's state lock and releases it before the tray lock is taken, so
  // the two are not held together here.
  if (!data || data->cbSize < NOTIFYICONDATA_V1_SIZE || !ShellRunning()) return FALSE;
  std::lock_guard guard(Tray().lock);
  auto& icons = Tray().icons;
  auto icon = Find(icons, data->hWnd, data->uID);
  switch (message) {
    case NIM_ADD: {
      // The window is checked only when adding; an icon whose owner has since gone can still be
      // changed or deleted.
      if (icon != icons.end() || !IsWindow(data->hWnd)) return FALSE;
      // Starts from zeros and takes only the fields the flags name, so values the caller left
      // unset are not kept.
      NOTIFYICONDATA added{};
      added.cbSize = data->cbSize;
      added.hWnd = data->hWnd;
      added.uID = data->uID;
      TakeFields(added, *data);
      icons.push_back(added);
      return TRUE;
    }
    case NIM_MODIFY:
      if (icon == icons.end()) return FALSE;
      TakeFields(*icon, *data);
      return TRUE;
    case NIM_DELETE:
      if (icon == icons.end()) return FALSE;
      // Erasing keeps the others in the order they were added, which TrayIcons promises.
      icons.erase(icon);
      return TRUE;
    default:
      return FALSE;
  }
}
