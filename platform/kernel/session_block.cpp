#include "platform/kernel/session_block.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/runtime_folder.h"

namespace platform::kernel {
namespace {

// A regular file of this user's that nobody else may read or write.
bool IsPrivateRegularFile(const struct stat& status) {
  return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// True while `fd` is still the file that `name` names in `folder` (the last holder may have
// removed the name between our open and our lock).
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named {}, held {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

constexpr int kJoinAttempts = 8;

}  // namespace

SessionBlock::SessionBlock(std::string name, std::size_t size) : name_(std::move(name)), size_(size) {
  folder_ = OpenRuntimeFolder();
  if (!folder_.Valid()) return;
  for (int attempt = 0; attempt < kJoinAttempts && !data_; ++attempt) {
    if (!Join(folder_.Get())) break;
  }
  if (!data_) ReportOnce("the shared block " + Path() + " cannot be used: " + std::strerror(errno));
}

// One try: false when it failed for good, true when it succeeded or should be tried again
// (Data() says which).
bool SessionBlock::Join(int folder) {
  UniqueFd fd(::openat(folder, name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
  if (!fd.Valid()) return false;
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) return false;
  if (!IsPrivateRegularFile(status)) {
    errno = EPERM;
    return false;
  }
  const bool first = ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0;
  if (!first && ::flock(fd.Get(), LOCK_SH) != 0) return false;
  if (!StillNamed(folder, name_, fd.Get())) return true;  // the last holder removed it: again
  if (first && (::ftruncate(fd.Get(), 0) != 0 || ::ftruncate(fd.Get(), static_cast<off_t>(size_)) != 0)) return false;
  void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
  if (first) ::flock(fd.Get(), LOCK_SH);
  if (mapped == MAP_FAILED) return false;
  data_ = mapped;
  file_ = std::move(fd);
  return true;
}

SessionBlock::~SessionBlock() {
  if (!data_) return;
  ::munmap(data_, size_);
  if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0 && StillNamed(folder_.Get(), name_, file_.Get())) {
    ::unlinkat(folder_.Get(), name_.c_str(), 0);
  }
}

std::string SessionBlock::Path() const { return RuntimeFolderPath() + "/" + name_; }

}  // namespace platform::kernel
