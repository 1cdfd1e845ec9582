/*
 * Create opens a hidden temporary file in the target's folder, the caller writes through its
 * descriptor, and Commit closes it and renames it within that folder. A non-empty name_ marks a
 * file still to be committed; Remove unlinks only then, so it can run after any outcome.
 */
#include "platform/kernel/fresh_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform::kernel {
namespace {

constexpr int kNameAttempts = 16;

// Twelve hexadecimal digits from the system's random source.
std::string RandomPart() {
  unsigned char bytes[6] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  char digits[2 * sizeof bytes + 1];
  for (std::size_t i = 0; i < sizeof bytes; ++i) std::snprintf(digits + 2 * i, 3, "%02x", bytes[i]);
  return digits;
}

}  // namespace

FreshFile::~FreshFile() { Remove(); }

bool FreshFile::Create(int folder, const std::string& finalName) {
  Remove();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = "." + finalName + "." + RandomPart() + ".tmp";
    UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (file.Valid()) {
      folder_ = folder;
      finalName_ = finalName;
      name_ = name;
      file_ = std::move(file);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool FreshFile::Commit() {
  if (name_.empty()) {
    errno = EBADF;
    return false;
  }
  // Closing comes before the rename so that an error reported only at close stops the file from
  // replacing the target.
  const bool closed = ::close(file_.Release()) == 0;
  if (!closed || ::renameat(folder_, name_.c_str(), folder_, finalName_.c_str()) != 0) {
    // Remove makes system calls that may overwrite errno, so the first error is kept across it.
    const int error = errno;
    Remove();
    errno = error;
    return false;
  }
  name_.clear();
  return true;
}

void FreshFile::Remove() {
  file_.Reset();
  if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  name_.clear();
}

}  // namespace platform::kernel
