#include "platform/imaging/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/picture_format.h"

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

// Reads up to `count` bytes at `offset`; the number read, or -1 with errno.
long long ReadAt(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset) {
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t n = ::pread(fd, out + filled, count - filled, static_cast<off_t>(offset + filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(filled);
}

// The format of the open file from its first and last bytes.
bool RecognisedFormat(int fd, std::uint64_t size, std::string& error) {
  std::uint8_t head[kSignatureHeadBytes];
  std::uint8_t tail[kSignatureTailBytes];
  const long long headSize = ReadAt(fd, head, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head)), 0);
  const std::size_t tailWanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof tail));
  const long long tailSize = ReadAt(fd, tail, tailWanted, size - tailWanted);
  if (headSize < 0 || tailSize < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const PictureFormat format = DetectPictureFormat(PictureSignature{
      head, static_cast<std::size_t>(headSize), size, tail, static_cast<std::size_t>(tailSize)});
  if (format == PictureFormat::Unknown) {
    error = "unknown picture format";
    return false;
  }
  if (!DecoderFor(format)) {
    error = std::string(PictureFormatName(format)) + " pictures are not decoded";
    return false;
  }
  return true;
}

}  // namespace

bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error) {
  if (!path || !*path) {
    error = "no file name";
    return false;
  }
  // Only a regular file is opened at all: opening a device may have effects of its own.
  struct stat status {};
  if (::stat(path, &status) != 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return false;
  }
  // Not blocking, in case the entry was replaced by a FIFO in between; checked again below.
  FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (!RecognisedFormat(file.Get(), size, error)) return false;
  if (size > kMaxPictureFileBytes) {
    error = "file too large";
    return false;
  }
  DecodeBudget& budget = CurrentDecodeBudget();
  if (!budget.Reserve(size)) {
    error = budget.Reason();
    return false;
  }
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // The file may shrink while it is read: keep what arrived.
  const long long filled = ReadAt(file.Get(), bytes.data(), bytes.size(), 0);
  if (filled < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(filled));
  return true;
}

}  // namespace platform::imaging
