#include "platform/imaging/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace platform::imaging {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error) {
  if (!path || !*path) {
    error = "no file name";
    return false;
  }
  FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return false;
  }
  if (static_cast<std::uint64_t>(status.st_size) > kMaxPictureFileBytes) {
    error = "file too large";
    return false;
  }
  try {
    bytes.resize(static_cast<std::size_t>(status.st_size));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // The file may shrink while it is read: keep what arrived.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return true;
}

}  // namespace platform::imaging
