// Internal: the keys behind registry handles. Handles are opaque numbers that are never
// reused, so a closed handle stays invalid for good.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/registry/registry.h"

namespace platform::registry {

enum class HiveId { kCurrentUser, kLocalMachine };

struct OpenKey {
  HiveId hive = HiveId::kCurrentUser;
  std::string path;  // below the hive's root, "" for the root
  REGSAM access = 0;
};

class KeyHandleTable {
 public:
  HKEY Add(OpenKey key);
  std::optional<OpenKey> Find(HKEY handle) const;
  // False when the handle was not open.
  bool Remove(HKEY handle);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::uintptr_t, OpenKey> keys_;
  // Even numbers only: the predefined keys are odd, so they never collide.
  std::uintptr_t next_ = 0x10000;
};

// Builds the process's table of open keys now (the platform's owner does it early, so it goes late
// at exit).
void BuildKeyHandleTable();

}  // namespace platform::registry
