/*
 * Opens a picture file, recognises its format and reads its bytes through a descriptor that the
 * PictureFile object owns. Open checks the kind of file, has RecognisedFormat examine both ends,
 * checks the size, and only then records size and format; a failure on the way leaves the object
 * closed. ReadAt and ReadWhole depend on that recorded size as their upper bound. Reads go through
 * ReadFully, which passes explicit offsets, so copies sharing a duplicated descriptor do not
 * disturb one another's position.
 */
#include "platform/imaging/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/imaging/decode_budget.h"

namespace platform::imaging {
namespace {

// Reads up to `count` bytes at `offset`; the number read, or -1 with errno.
long long ReadFully(int fd, std::uint8_t* out, std::size_t count, std::uint64_t offset) {
  // pread may deliver less than asked, so the loop goes on until the count is met or the file
  // ends. An error gives -1 even if earlier rounds read something.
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
bool RecognisedFormat(int fd, std::uint64_t size, PictureFormat& format, std::string& error) {
  std::uint8_t head[kSignatureHeadBytes];
  std::uint8_t tail[kSignatureTailBytes];
  const long long headSize =
      ReadFully(fd, head, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head)), 0);
  // Taking the smaller of the two keeps size - tailWanted from wrapping. In a short file the head
  // and tail overlap.
  const std::size_t tailWanted = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof tail));
  const long long tailSize = ReadFully(fd, tail, tailWanted, size - tailWanted);
  if (headSize < 0 || tailSize < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  format = DetectPictureFormat(PictureSignature{head, static_cast<std::size_t>(headSize), size, tail,
                                                static_cast<std::size_t>(tailSize)});
  if (format == PictureFormat::Unknown) {
    error = "unknown picture format";
    return false;
  }
  // Some formats are recognised without having a decoder; the message names them, unlike the one
  // for unknown bytes.
  if (!DecoderFor(format)) {
    error = std::string(PictureFormatName(format)) + " pictures are not decoded";
    return false;
  }
  return true;
}

}  // namespace

PictureFile::~PictureFile() { Close(); }

// The exchange leaves `other` closed, so its destructor cannot close the descriptor that moved
// here.
PictureFile::PictureFile(PictureFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), format_(other.format_) {}

// The member initialisers have already set fd_ to -1, so the Close inside the assignment has
// nothing to release.
PictureFile::PictureFile(const PictureFile& other) { *this = other; }

PictureFile& PictureFile::operator=(const PictureFile& other) {
  if (this == &other) return *this;
  Close();
  if (other.fd_ < 0) return *this;
  // On failure fcntl returns -1, which is also the closed state; size and format then stay as
  // Close reset them.
  fd_ = ::fcntl(other.fd_, F_DUPFD_CLOEXEC, 0);
  if (fd_ >= 0) {
    size_ = other.size_;
    format_ = other.format_;
  }
  return *this;
}

PictureFile& PictureFile::operator=(PictureFile&& other) noexcept {
  // Without this check, self-assignment would close the very descriptor it is about to take.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    format_ = other.format_;
  }
  return *this;
}

void PictureFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  format_ = PictureFormat::Unknown;
}

bool PictureFile::Open(const char* path, std::string& error) {
  Close();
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
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  // Stored before the checks that follow, so that Close releases the descriptor on each failure.
  fd_ = fd;
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    error = "not a regular file";
    return false;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  PictureFormat format = PictureFormat::Unknown;
  if (!RecognisedFormat(fd_, size, format, error)) {
    Close();
    return false;
  }
  // Checked after the format, so an oversized file of unknown format is reported as unknown. A
  // file of exactly the limit passes.
  if (size > kMaxPictureFileBytes) {
    Close();
    error = "file too large";
    return false;
  }
  size_ = size;
  format_ = format;
  return true;
}

long long PictureFile::ReadAt(std::uint8_t* out, std::size_t count, std::uint64_t offset) const {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  if (offset >= size_) return 0;
  // With a size of 100, asking for 20 bytes at offset 90 reads 10. Bytes appended since opening
  // are not seen.
  return ReadFully(fd_, out, static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset)), offset);
}

bool PictureFile::ReadWhole(PictureBytes& bytes, std::string& error) const {
  DecodeBudget& budget = CurrentDecodeBudget();
  // The budget is asked before memory is allocated for the file.
  if (!budget.Reserve(size_)) {
    error = budget.Reason();
    return false;
  }
  try {
    bytes.resize(static_cast<std::size_t>(size_));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // The file may shrink while it is read: keep what arrived.
  const long long filled = ReadAt(bytes.data(), bytes.size(), 0);
  if (filled < 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  // Without this cut, a file that shrank would leave a tail of bytes that were never read.
  bytes.resize(static_cast<std::size_t>(filled));
  return true;
}

bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error) {
  PictureFile file;
  // A failed Open skips the read and leaves its reason in `error`; the file closes on return
  // either way.
  return file.Open(path, error) && file.ReadWhole(bytes, error);
}

}  // namespace platform::imaging
