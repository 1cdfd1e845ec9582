// Named mutexes visible to the user's other processes: each name is a lock file in the user's
// private runtime folder, held by an open-file-description write lock of the process that
// created it. Only the user can make files there, so no other user can take a name first; the
// kernel drops the lock when the holder's file is closed or its process ends, so a name never
// outlives its holder. Whether a name is held is asked without taking the lock, so asking never
// makes a name look held to anybody else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"
#include "platform/kernel/runtime_folder.h"
#include "platform/kernel/unique_fd.h"

namespace platform::kernel {
namespace {

constexpr std::size_t kLongestFileName = 200;

class NamedMutexObject : public Waitable {
 public:
  explicit NamedMutexObject(UniqueFd lockFile) : lockFile_(std::move(lockFile)) {}
  // Ownership is not contended by the system: a wait on it succeeds at once.
  bool TryAcquire() override { return true; }

 private:
  UniqueFd lockFile_;  // holds the name while open
};

// "mutex-" and the name, every byte but letters, digits, '-', '_' and '.' written as %XX.
std::string LockFileName(const std::string& name) {
  std::string file = "mutex-";
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    if (plain) {
      file += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      file += escaped;
    }
  }
  return file;
}

// Only a regular file of this user's is a lock file.
bool IsOwnRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

flock WholeFileWriteLock() {
  flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// The lock file of `name` in the runtime folder, opened with `flags` (never through a link);
// invalid when the folder is refused or the file is not a regular file of the user's.
UniqueFd OpenLockFile(const std::string& name, int flags) {
  const std::string file = LockFileName(name);
  const UniqueFd folder = OpenRuntimeFolder();
  if (!folder.Valid() || file.size() > kLongestFileName) return UniqueFd();
  UniqueFd fd(::openat(folder.Get(), file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd.Valid() || !IsOwnRegularFile(fd.Get())) return UniqueFd();
  return fd;
}

enum class Claim { Taken, HeldElsewhere, Failed };

// Creates or opens the lock file of `name` and tries to take its lock.
Claim ClaimName(const std::string& name, UniqueFd& lockFile) {
  UniqueFd fd = OpenLockFile(name, O_RDWR | O_CREAT);
  if (!fd.Valid()) return Claim::Failed;
  flock lock = WholeFileWriteLock();
  if (::fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) {
    return errno == EAGAIN || errno == EACCES ? Claim::HeldElsewhere : Claim::Failed;
  }
  lockFile = std::move(fd);
  return Claim::Taken;
}

}  // namespace
}  // namespace platform::kernel

using namespace platform::kernel;

HANDLE CreateMutex(void*, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return AddHandle(std::make_shared<NamedMutexObject>(UniqueFd()));
  }
  UniqueFd lockFile;
  const Claim claim = ClaimName(name, lockFile);
  if (claim == Claim::Failed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE handle = AddHandle(std::make_shared<NamedMutexObject>(std::move(lockFile)));
  SetLastError(claim == Claim::HeldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE mutex) { return LookupAs<NamedMutexObject>(mutex) ? TRUE : FALSE; }

bool NamedMutexExists(const std::string& name) {
  const UniqueFd fd = OpenLockFile(name, O_RDONLY);
  if (!fd.Valid()) return false;
  flock lock = WholeFileWriteLock();
  return ::fcntl(fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}
