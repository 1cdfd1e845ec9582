/*
 * Keeps a hive in memory in step with its text file, which other processes may write too. Read and
 * Update let RefreshLocked compare the file's identity with the one last kept, and the text is
 * parsed again only when they differ. Update does this under the lock file, changes a copy,
 * replaces the file and only then makes the copy current. A damaged file is moved aside for an
 * empty hive; one that cannot be read or moved gives an empty hive that refuses updates.
 */
#include "platform/registry/hive_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/registry/file_lock.h"
#include "platform/registry/files.h"
#include "platform/registry/hive_text.h"

namespace platform::registry {
namespace {

constexpr int kMaxLoadAttempts = 8;
constexpr int kMaxAsideNames = 1000;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Renames without replacing an existing file; answers false with EEXIST when `to` exists.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the flag or the call is not supported; any other, EEXIST included,
  // is the answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: a hard link never replaces either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string TooLarge(std::size_t bytes) {
  return std::to_string(bytes) + " bytes, more than a settings file ever holds (" +
         std::to_string(kLargestReadFile >> 20) + " MiB)";
}

}  // namespace

bool HiveFile::FileIdentity::operator==(const FileIdentity& other) const {
  // A replaced file normally shows by its inode, one rewritten in place by its times. The change
  // time is compared as well, because programs can set the modification time back but not that one
  // directly.
  return device == other.device && inode == other.inode && size == other.size &&
         SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

HiveFile::HiveFile(std::string path, std::string rootName)
    : path_(std::move(path)), lockPath_(path_ + ".lock"), rootName_(std::move(rootName)),
      hive_(std::make_shared<const Hive>()) {}

HiveFile::FileIdentity HiveFile::IdentityOf(const struct stat& status) {
  return FileIdentity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

std::shared_ptr<const Hive> HiveFile::Read() {
  std::lock_guard guard(mutex_);
  RefreshLocked(nullptr);
  // The caller gets a snapshot: later updates put another hive in hive_ and leave this one as it
  // is.
  return hive_;
}

LONG HiveFile::Update(const Change& change) {
  std::lock_guard guard(mutex_);
  FileLock lock;
  // The folder comes first because the lock file lies in it. The lock is not on the hive file
  // itself, since each write renames a new file into place and a lock on the old one would not
  // stop the next writer.
  if (!MakeDirectories(DirectoryOf(path_)) || !lock.Acquire(lockPath_)) return ERROR_REGISTRY_IO_FAILED;
  // Refreshing under the lock makes the change build on the last values another process wrote. The
  // lock is passed on because a second flock through another descriptor would wait for this one
  // forever.
  RefreshLocked(&lock);
  // Writing now would replace a file whose values could not be read.
  if (!writable_) return ERROR_REGISTRY_IO_FAILED;
  // Working on a copy leaves hive_ matching the file when the change fails, modifies nothing or
  // cannot be written.
  Hive changed = *hive_;
  ChangeResult result = change(changed);
  if (result.status != ERROR_SUCCESS || !result.modified) return result.status;
  // A settings file kept as a link (to a folder of managed dotfiles) is replaced at its
  // target, so that the link stays and the target gets the values.
  const std::string target = WriteTargetOf(path_);
  RemoveStaleTemporaries(target);
  // Leftovers may also lie beside the link, from a time when path_ was a plain file.
  if (target != path_) RemoveStaleTemporaries(path_);
  UniqueFd written = WriteFileAtomically(target, FormatHive(changed, rootName_));
  struct stat status;
  // The open descriptor gives the identity of the file just written, even if path_ leads elsewhere
  // by now. It is taken after the rename, which may alter the change time.
  if (!written.Valid() || ::fstat(written.Get(), &status) != 0) return ERROR_REGISTRY_IO_FAILED;
  KeepParsed(std::move(changed), IdentityOf(status), std::move(written));
  return ERROR_SUCCESS;
}

void HiveFile::RefreshLocked(FileLock* heldLock) {
  for (int attempt = 0; attempt < kMaxLoadAttempts; ++attempt) {
    struct stat status;
    if (::stat(path_.c_str(), &status) != 0) {
      if (errno == ENOENT) {
        KeepEmpty();
      } else {
        // The blank identity differs from a real file's, so the file is loaded once stat works
        // again.
        KeepUnusable(FileIdentity{});
      }
      return;
    }
    FileIdentity seen = IdentityOf(status);
    // This holds for an unusable file as well: it is not tried again, nor its message repeated,
    // until its identity changes.
    if (identity_ && *identity_ == seen) return;
    if (LoadFile(seen, heldLock) == LoadOutcome::kDone) return;
  }
  // The file kept changing under us: leave it to the next call.
}

HiveFile::LoadOutcome HiveFile::LoadFile(const FileIdentity& seen, FileLock* heldLock) {
  // Not blocking: a FIFO in the file's place must not stall the program.
  UniqueFd file(::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file.Valid()) {
    // The file went away between stat and open; the next round's stat decides what is there now.
    if (errno == ENOENT) return LoadOutcome::kFileReplaced;
    std::fprintf(stderr, "vellora: cannot read the registry file %s (%s); its values are ignored\n", path_.c_str(),
                 std::strerror(errno));
    KeepUnusable(seen);
    return LoadOutcome::kDone;
  }
  std::string text;
  const bool regular = ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode);
  // The path may have been replaced since `seen` was taken, so the text is kept under the identity
  // of the file it is read from.
  const FileIdentity opened = IdentityOf(status);
  // A file far larger than any settings file is damage (or mischief): it is not read whole.
  if (regular && static_cast<std::size_t>(status.st_size) > kLargestReadFile) {
    return SetAsideDamaged(opened, TooLarge(status.st_size), heldLock);
  }
  if (!regular || !ReadToEnd(file.Get(), text)) {
    // The file passed the size check above but grew beyond the limit while it was read.
    if (regular && errno == EFBIG) return SetAsideDamaged(opened, TooLarge(text.size()), heldLock);
    std::fprintf(stderr, "vellora: cannot read the registry file %s; its values are ignored\n", path_.c_str());
    KeepUnusable(seen);
    return LoadOutcome::kDone;
  }
  HiveParseResult parsed = ParseHive(text, rootName_);
  if (parsed.hive) {
    KeepParsed(std::move(*parsed.hive), opened, std::move(file));
    return LoadOutcome::kDone;
  }
  return SetAsideDamaged(opened, "line " + std::to_string(parsed.errorLine) + ": " + parsed.error, heldLock);
}

HiveFile::LoadOutcome HiveFile::SetAsideDamaged(const FileIdentity& damaged, const std::string& damage,
                                                FileLock* heldLock) {
  // Another process may be setting it aside or replacing it right now: decide under the lock.
  FileLock ownLock;
  if (!heldLock && !ownLock.Acquire(lockPath_)) {
    KeepUnusable(damaged);
    return LoadOutcome::kDone;
  }
  struct stat status;
  // While this call waited for the lock, another process may have put a good file here, which must
  // not be moved aside for the damage of the earlier one.
  if (::stat(path_.c_str(), &status) != 0 || !(IdentityOf(status) == damaged)) return LoadOutcome::kFileReplaced;
  std::string aside = MoveAside();
  if (aside.empty()) {
    std::fprintf(stderr,
                 "vellora: the registry file %s is damaged (%s) and cannot be moved aside (%s); "
                 "its values are ignored and it is left as it is\n",
                 path_.c_str(), damage.c_str(), std::strerror(errno));
    KeepUnusable(damaged);
  } else {
    std::fprintf(stderr, "vellora: the registry file %s is damaged (%s); moved it to %s, starting empty\n",
                 path_.c_str(), damage.c_str(), aside.c_str());
    KeepEmpty();
  }
  return LoadOutcome::kDone;
}

std::string HiveFile::MoveAside() {
  std::string base = path_ + ".corrupt-" + TimeStamp();
  for (int number = 1; number <= kMaxAsideNames; ++number) {
    // The first try is the plain base name, then base-2, base-3 and so on up to base-1000.
    std::string target = number == 1 ? base : base + "-" + std::to_string(number);
    if (RenameWithoutReplacing(path_, target)) return target;
    // Only a taken name is worth another number; errno stays set for the caller's message.
    if (errno != EEXIST) return std::string();
  }
  return std::string();
}

void HiveFile::KeepParsed(Hive hive, const FileIdentity& identity, UniqueFd file) {
  hive_ = std::make_shared<const Hive>(std::move(hive));
  identity_ = identity;
  // As long as the file is open its inode number cannot go to a new file, so a replacement cannot
  // pass for the one that was parsed.
  heldFile_ = std::move(file);
  writable_ = true;
}

void HiveFile::KeepEmpty() {
  // No identity while writable already means an empty hive, so repeated reads without a file go on
  // sharing one object.
  if (!identity_ && writable_) return;
  hive_ = std::make_shared<const Hive>();
  identity_.reset();
  heldFile_.Reset();
  writable_ = true;
}

void HiveFile::KeepUnusable(const FileIdentity& identity) {
  hive_ = std::make_shared<const Hive>();
  // Remembering the identity lets RefreshLocked skip this file until it changes.
  identity_ = identity;
  heldFile_.Reset();
  writable_ = false;
}

}  // namespace platform::registry

