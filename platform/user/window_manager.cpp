// The process-wide table of windows and window classes.
#include "platform/user/window_manager.h"

#include <algorithm>

namespace platform::user {

// Only the bytes A to Z change, whatever the locale: "Button" becomes "button", and bytes outside
// ASCII pass through as they are.
std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

WindowManager& WindowManager::Instance() {
  // Never destroyed: threads may still end (and release their windows) during exit.
  static WindowManager* manager = new WindowManager();
  return *manager;
}

// The desktop takes the first handle, 0x00010010, so the first window made by AddWindow gets
// 0x00010012. It is entered into the table by hand because AddWindow reads desktop_->handle to
// find the container of a top-level window.
WindowManager::WindowManager() {
  AddClass(WC_DIALOG, DefDlgProc);
  desktop_ = std::make_shared<WindowObject>();
  desktop_->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  desktop_->className = "#32769";
  desktop_->procedure = DefWindowProc;
  desktop_->classProcedure = DefWindowProc;
  desktop_->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  windows_.emplace(reinterpret_cast<std::uintptr_t>(desktop_->handle), desktop_);
}

// Atoms count up from 0xC100, and a refused name uses none up. A name that was removed can be
// added again, but gets a new atom.
ATOM WindowManager::AddClass(std::string name, WNDPROC procedure) {
  std::lock_guard guard(lock_);
  std::string key = FoldCase(name);
  if (classes_.count(key)) return 0;
  ATOM atom = nextAtom_++;
  // The key was folded from name beforehand, because name is moved from here.
  classes_.emplace(key, WindowClass{std::move(name), procedure, atom});
  return atom;
}

bool WindowManager::RemoveClass(std::string_view name) {
  std::lock_guard guard(lock_);
  return classes_.erase(FoldCase(name)) > 0;
}

std::optional<WindowClass> WindowManager::FindClass(std::string_view name) {
  std::lock_guard guard(lock_);
  auto it = classes_.find(FoldCase(name));
  if (it == classes_.end()) return std::nullopt;
  return it->second;
}

// The handle is assigned here, over whatever `initial` carried. When the parent of a child window
// is not in the table, the window is still added, but no children list names it.
std::shared_ptr<WindowObject> WindowManager::AddWindow(WindowObject initial) {
  std::lock_guard guard(lock_);
  auto object = std::make_shared<WindowObject>(std::move(initial));
  object->handle = reinterpret_cast<HWND>(nextHandle_);
  nextHandle_ += 2;
  windows_.emplace(reinterpret_cast<std::uintptr_t>(object->handle), object);
  HWND container = object->IsChild() ? object->parent : desktop_->handle;
  if (auto parent = FindLocked(container)) parent->children.push_back(object->handle);
  return object;
}

// Only this entry goes: child windows keep theirs and must be removed on their own. Whoever still
// holds the shared pointer keeps the object alive, though Find no longer returns it. The desktop
// is refused.
void WindowManager::RemoveWindow(HWND window) {
  std::lock_guard guard(lock_);
  auto object = FindLocked(window);
  if (!object || object == desktop_) return;
  UnlinkLocked(*object);
  windows_.erase(reinterpret_cast<std::uintptr_t>(window));
}

// The container is worked out again from the present style and parent, by the same rule as in
// AddWindow. Code that changes WS_CHILD or the parent must therefore move the handle between the
// children lists, or the erase here searches the wrong one.
void WindowManager::UnlinkLocked(WindowObject& object) {
  HWND container = object.IsChild() ? object.parent : desktop_->handle;
  if (auto parent = FindLocked(container)) std::erase(parent->children, object.handle);
  if (foreground_ == object.handle) foreground_ = nullptr;
}

// The caller holds lock_. Find cannot stand in for this inside the class, since std::mutex is not
// recursive.
std::shared_ptr<WindowObject> WindowManager::FindLocked(HWND window) {
  auto it = windows_.find(reinterpret_cast<std::uintptr_t>(window));
  return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<WindowObject> WindowManager::Find(HWND window) {
  if (!window) return nullptr;
  std::lock_guard guard(lock_);
  return FindLocked(window);
}

// The action runs with lock_ held, so it must not call back into methods that take the lock, such
// as Find or Children; that would deadlock.
bool WindowManager::With(HWND window, const std::function<void(WindowObject&)>& action) {
  std::lock_guard guard(lock_);
  auto object = FindLocked(window);
  if (!object) return false;
  action(*object);
  return true;
}

HWND WindowManager::Desktop() { return desktop_->handle; }

std::vector<HWND> WindowManager::Children(HWND parent) {
  std::lock_guard guard(lock_);
  auto object = FindLocked(parent ? parent : desktop_->handle);
  return object ? object->children : std::vector<HWND>{};
}

// Searching the desktop's children is enough, because owners belong to top-level windows only.
std::vector<HWND> WindowManager::OwnedWindows(HWND owner) {
  std::lock_guard guard(lock_);
  std::vector<HWND> owned;
  for (HWND child : desktop_->children) {
    auto object = FindLocked(child);
    if (object && object->owner == owner) owned.push_back(child);
  }
  return owned;
}

void WindowManager::ForgetThread(DWORD threadId) {
  std::lock_guard guard(lock_);
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second->threadId == threadId && it->second != desktop_) {
      // Unlinking comes first, while the entry still exists. It leaves windows_ itself alone, so
      // the iterator stays valid, and it copes with a parent that this loop has already erased.
      UnlinkLocked(*it->second);
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
}

HWND WindowManager::Foreground() {
  std::lock_guard guard(lock_);
  return foreground_;
}

void WindowManager::SetForeground(HWND window) {
  std::lock_guard guard(lock_);
  foreground_ = window;
}

}  // namespace platform::user
