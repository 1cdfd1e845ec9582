// Internal: an exclusive lock on a lock file, shared by every process that writes the same
// file. Held from Acquire until the object goes.
#pragma once

#include <string>

#include "platform/registry/unique_fd.h"

namespace platform::registry {

class FileLock {
 public:
  // Waits for the lock. False with errno when the lock file cannot be opened or locked.
  bool Acquire(const std::string& lockPath);

 private:
  UniqueFd fd_;
};

}  // namespace platform::registry
