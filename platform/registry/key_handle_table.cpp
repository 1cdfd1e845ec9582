/*
 * Maps handle numbers to open keys, with one mutex around each access. Find returns a copy, so a
 * caller can keep using it after another thread removes the handle.
 */
#include "platform/registry/key_handle_table.h"

namespace platform::registry {

HKEY KeyHandleTable::Add(OpenKey key) {
  std::lock_guard guard(mutex_);
  std::uintptr_t value = next_;
  // Steps from 0x10000 to 0x10004 and on, so values stay even.
  next_ += 4;
  keys_.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

std::optional<OpenKey> KeyHandleTable::Find(HKEY handle) const {
  std::lock_guard guard(mutex_);
  auto it = keys_.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

bool KeyHandleTable::Remove(HKEY handle) {
  std::lock_guard guard(mutex_);
  return keys_.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

}  // namespace platform::registry
