/*
 * Lists a folder in name order, finds the device and inode behind a path, and matches names
 * against wildcards. ListFolderByName takes what it can from readdir and turns to DescribeByStatus
 * for folders, links and entries of unknown type. Those lookups go through the open folder's
 * descriptor, so they stay with that folder even if its path is renamed meanwhile.
 */
#include "platform/crt/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/crt/name_order.h"

namespace platform::files {

namespace {

// Lets unique_ptr close the folder on every return; it is not called for the null pointer of a
// failed opendir.
struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using OpenFolder = std::unique_ptr<DIR, DirCloser>;

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

FileIdentity IdentityFromStatus(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Kind and identity of an entry that the listing alone cannot describe: a folder (which may
// be another device's mount point), a link, or an entry of unknown type.
void DescribeByStatus(int folderFd, const dirent& listed, FolderEntry& entry) {
  entry.throughLink = listed.d_type == DT_LNK;
  struct stat status;
  // Some file systems report no entry type, so the entry itself is examined without following a
  // link. If that fails, the answer from the listing stands.
  if (listed.d_type == DT_UNKNOWN || listed.d_type == DT_LNK) {
    struct stat own;
    if (::fstatat(folderFd, listed.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0) entry.throughLink = S_ISLNK(own.st_mode);
  }
  // This call follows links, so a link to a folder counts as kFolder. On failure the function
  // returns before identity is set.
  if (::fstatat(folderFd, listed.d_name, &status, 0) != 0) {
    entry.kind = EntryKind::kBroken;
    return;
  }
  entry.kind = S_ISDIR(status.st_mode) ? EntryKind::kFolder : EntryKind::kFile;
  entry.identity = IdentityFromStatus(status);
}

}  // namespace

std::vector<FolderEntry> ListFolderByName(const std::string& folder) {
  std::vector<FolderEntry> entries;
  OpenFolder dir(::opendir(folder.c_str()));
  if (!dir) return entries;
  // The descriptor belongs to dir and is closed with it, so it must not be closed separately.
  const int folderFd = ::dirfd(dir.get());
  struct stat folderStatus;
  if (::fstat(folderFd, &folderStatus) != 0) return entries;
  while (const dirent* listed = ::readdir(dir.get())) {
    if (IsDotEntry(listed->d_name)) continue;
    FolderEntry entry;
    entry.name = listed->d_name;
    if (listed->d_type == DT_DIR || listed->d_type == DT_LNK || listed->d_type == DT_UNKNOWN) {
      DescribeByStatus(folderFd, *listed, entry);
    } else {
      // A plain file lives on its folder's device; the listing names its inode.
      entry.identity = FileIdentity{static_cast<std::uint64_t>(folderStatus.st_dev),
                                    static_cast<std::uint64_t>(listed->d_ino)};
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& left, const FolderEntry& right) { return NameComesBefore(left.name, right.name); });
  return entries;
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  identity = IdentityFromStatus(status);
  return true;
}

bool NameMatchesPattern(const char* name, const char* pattern) {
  // fnmatch would demand a dot for "*.*" and reject a name such as README, so the match-all
  // patterns are answered first, as is a null pattern.
  if (!pattern || std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  return ::fnmatch(pattern, name, FNM_CASEFOLD) == 0;
}

}  // namespace platform::files
