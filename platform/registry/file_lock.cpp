/*
 * Opens the lock file, creating it when missing, and waits in flock, again after a signal; the
 * descriptor moved into fd_ then holds the lock.
 */
#include "platform/registry/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace platform::registry {

bool FileLock::Acquire(const std::string& lockPath) {
  UniqueFd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd.Valid()) return false;
  while (::flock(fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  fd_ = std::move(fd);
  return true;
}

}  // namespace platform::registry
