// The table of the program's resources.
#include "platform/user/resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::user {
namespace {

// Entries are never removed, so pointers into the maps stay valid for the process.
struct ResourceTable {
  std::mutex lock;  // guards every map below
  std::map<UINT, std::unique_ptr<DialogTemplate>> dialogs;
  std::map<UINT, std::unique_ptr<MenuTemplate>> menus;
  std::map<UINT, std::unique_ptr<IconResource>> icons;
  std::map<UINT, std::unique_ptr<CursorResource>> cursors;
};

ResourceTable& Table() {
  static ResourceTable* table = new ResourceTable();  // outlives every static destructor
  return *table;
}

// Registering an id again assigns into the existing object instead of replacing it, so pointers
// handed out earlier stay valid and show the new content. Callers must not hold the table's lock,
// as it is taken here and is not recursive.
template <class Resource>
void Store(std::map<UINT, std::unique_ptr<Resource>>& map, Resource resource) {
  std::lock_guard guard(Table().lock);
  // Indexing creates an empty slot for an unknown id, which is how a first registration is told
  // from a repeat.
  auto& slot = map[resource.id];
  if (slot) {
    *slot = std::move(resource);
  } else {
    slot = std::make_unique<Resource>(std::move(resource));
  }
}

// The lock covers the search only. The returned pointer outlives it because each resource has its
// own allocation, which map insertions do not move; an unknown id gives null.
template <class Resource>
const Resource* Lookup(const std::map<UINT, std::unique_ptr<Resource>>& map, UINT id) {
  std::lock_guard guard(Table().lock);
  auto found = map.find(id);
  return found == map.end() ? nullptr : found->second.get();
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& dialog) { Store(Table().dialogs, dialog); }
void RegisterMenuTemplate(const MenuTemplate& menu) { Store(Table().menus, menu); }
void RegisterIconResource(IconResource icon) { Store(Table().icons, std::move(icon)); }
void RegisterCursorResource(CursorResource cursor) { Store(Table().cursors, std::move(cursor)); }

const DialogTemplate* FindDialogTemplate(UINT id) { return Lookup(Table().dialogs, id); }
const MenuTemplate* FindMenuTemplate(UINT id) { return Lookup(Table().menus, id); }
const IconResource* FindIconResource(UINT id) { return Lookup(Table().icons, id); }
const CursorResource* FindCursorResource(UINT id) { return Lookup(Table().cursors, id); }

}  // namespace platform::user

// The handle is the id itself in pointer form, so id 101 becomes the handle value 101. It points
// at nothing and must not be dereferenced; nothing is allocated that would need freeing.
HICON LoadIcon(HINSTANCE, UINT id) {
  if (!platform::user::FindIconResource(id)) return nullptr;
  return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(id));
}

HCURSOR LoadCursor(HINSTANCE, UINT id) {
  if (!platform::user::FindCursorResource(id)) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
}

// Reverses the cast made when loading, without looking in the table: a null handle gives 0, and an
// id that was never registered is not noticed.
UINT IconResourceId(HICON icon) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(icon)); }
UINT CursorResourceId(HCURSOR cursor) { return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cursor)); }
