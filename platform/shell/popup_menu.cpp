// Pop-up menus: a replaceable presenter; the virtual desktop's records each menu and answers a
// preset choice.
#include <deque>
#include <mutex>

#include "platform/shell/shell.h"

namespace platform::shell {
namespace {

// `lock` guards every field.
struct Menus {
  std::mutex lock;
  MenuPresenter presenter;
  std::deque<UINT> presetChoices;
  std::vector<std::vector<MenuItem>> shown;
};

Menus& TheMenus() {
  static Menus* menus = new Menus();
  return *menus;
}

// Takes one preset per menu, whether or not it fits. With presets 7 and 3 and menus offering 1 and
// 3, the first menu answers 0 and the second 3.
UINT PresentVirtually(const std::vector<MenuItem>& items) {
  Menus& menus = TheMenus();
  std::lock_guard guard(menus.lock);
  menus.shown.push_back(items);
  if (menus.presetChoices.empty()) return 0;
  UINT choice = menus.presetChoices.front();
  menus.presetChoices.pop_front();
  for (const MenuItem& item : items) {
    // The test for 0 keeps a separator from matching a preset of 0, which therefore means
    // dismissal.
    if (item.id != 0 && item.id == choice) return choice;
  }
  return 0;  // a choice the menu does not offer dismisses it
}

}  // namespace

void SetMenuPresenter(MenuPresenter presenter) {
  std::lock_guard guard(TheMenus().lock);
  TheMenus().presenter = std::move(presenter);
}

UINT TrackPopupMenu(const std::vector<MenuItem>& items, UINT flags, POINT at, HWND owner) {
  MenuPresenter presenter;
  {
    std::lock_guard guard(TheMenus().lock);
    // Copied so that the menu runs without the lock: a presenter may block until the user chooses,
    // and PresentVirtually locks the same mutex.
    presenter = TheMenus().presenter;
  }
  UINT choice = presenter ? presenter(items, at, owner) : PresentVirtually(items);
  // With this flag the caller gets the id and nothing is posted. Without it, choosing item 5 posts
  // WM_COMMAND with 5 to the owner and answers TRUE, not 5.
  if (flags & TPM_RETURNCMD) return choice;
  if (choice != 0) PostMessage(owner, WM_COMMAND, choice, 0);
  return choice != 0 ? TRUE : FALSE;
}

void PresetMenuChoice(UINT id) {
  std::lock_guard guard(TheMenus().lock);
  TheMenus().presetChoices.push_back(id);
}

std::vector<std::vector<MenuItem>> ShownMenus() {
  std::lock_guard guard(TheMenus().lock);
  return TheMenus().shown;
}

void ClearShownMenus() {
  std::lock_guard guard(TheMenus().lock);
  TheMenus().shown.clear();
  // Presets left over from menus that never came up would otherwise answer later ones.
  TheMenus().presetChoices.clear();
}

}  // namespace platform::shell
