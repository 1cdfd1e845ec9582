// Internal: one hive kept in its text file. Every read sees the file as it is now (it is
// parsed again whenever it changed on disk); every change is made under a lock file shared
// by all processes, to the file's current content, and written atomically, so concurrent
// writers never lose each other's values. A file that cannot be parsed, or one far larger
// than any settings file, is moved aside with a one-line message on standard error and counts
// as empty.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/registry/hive.h"
#include "platform/registry/unique_fd.h"

namespace platform::registry {

class FileLock;

class HiveFile {
 public:
  struct ChangeResult {
    LONG status = ERROR_SUCCESS;
    bool modified = false;  // the file is written only when the change modified the hive
  };
  // Runs under the hive's locks: it must not call back into the registry.
  using Change = std::function<ChangeResult(Hive&)>;

  HiveFile(std::string path, std::string rootName);

  std::shared_ptr<const Hive> Read();
  // Applies `change` to the file's current content and writes the result. Answers the
  // change's status, or ERROR_REGISTRY_IO_FAILED when the file cannot be read or written.
  LONG Update(const Change& change);

 private:
  // What identifies one version of the file on disk.
  struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileIdentity& other) const;
  };
  enum class LoadOutcome { kDone, kFileReplaced };

  static FileIdentity IdentityOf(const struct stat& status);
  // Brings the cached hive up to the file on disk. `heldLock` is the lock file when the
  // caller holds it already.
  void RefreshLocked(FileLock* heldLock);
  LoadOutcome LoadFile(const FileIdentity& seen, FileLock* heldLock);
  // `damage` says what is wrong ("line 3: ...").
  LoadOutcome SetAsideDamaged(const FileIdentity& damaged, const std::string& damage, FileLock* heldLock);
  // Moves the file to a fresh "<name>.corrupt-<time>" name; answers that name, or "" with errno.
  std::string MoveAside();
  void KeepParsed(Hive hive, const FileIdentity& identity, UniqueFd file);
  void KeepEmpty();
  void KeepUnusable(const FileIdentity& identity);

  std::mutex mutex_;
  const std::string path_;
  const std::string lockPath_;
  const std::string rootName_;
  std::shared_ptr<const Hive> hive_;
  // The version of the file `hive_` came from (none when there was no file). Holding the
  // file open keeps its inode from being reused, so an equal identity is the same version.
  std::optional<FileIdentity> identity_;
  UniqueFd heldFile_;
  // False while the file on disk could be neither read nor moved aside: it must not be
  // replaced by a write.
  bool writable_ = true;
};

}  // namespace platform::registry
