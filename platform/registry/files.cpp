/*
 * Finds the user's configuration folders and does the file work in them: making folders, reading
 * to the end, replacing files whole and following links. A write fills a temporary file, flushes
 * it and renames it into place. RemoveStaleTemporaries recognises leftovers by the prefix and
 * random length that such a write uses, so both must keep to the same pattern.
 */
#include "platform/registry/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::registry {
namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; the user database is asked next, and "/" is the last resort.
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the content; the rest goes in the next round.
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

constexpr char kTemporaryMark[] = ".tmp-";
constexpr std::size_t kTemporaryRandomBytes = 6;  // the XXXXXX of mkostemp
constexpr int kMaxLinkHops = 40;

std::string NameOf(const std::string& path, const std::string& directory) {
  // `path` has to begin with `directory` and a slash. "/a" loses 1 character; "/etc/a" loses 4 +
  // 1.
  return path.substr(directory == "/" ? 1 : directory.size() + 1);
}

// The hidden temporary name of a write of the file `name`, without its random part.
std::string TemporaryPrefix(const std::string& name) { return "." + name + kTemporaryMark; }

bool SyncDirectory(const std::string& directory) {
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.Valid() && ::fsync(fd.Get()) == 0;
}

}  // namespace

std::string ConfigHome() {
  const char* configured = std::getenv("XDG_CONFIG_HOME");
  if (configured && configured[0] == '/') return configured;
  return HomeDirectory() + "/.config";
}

std::string RegistryDirectory() { return ConfigHome() + "/vellora"; }

std::string AutostartDirectory() { return ConfigHome() + "/autostart"; }

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeDirectories(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::string parent = DirectoryOf(path);
  // "/" is its own parent and "." stands for a relative path's start, so the recursion ends at
  // either.
  if (parent != path && parent != "." && !MakeDirectories(parent)) return false;
  // Another process may make the folder after the stat above, so EEXIST counts as success.
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadToEnd(int fd, std::string& text, std::size_t limit) {
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
    // The limit is compared with all of `text`, including anything it held before the call.
    if (text.size() > limit) {
      errno = EFBIG;
      return false;
    }
  }
}

UniqueFd WriteFileAtomically(const std::string& path, std::string_view content) {
  std::string directory = DirectoryOf(path);
  // The temporary file lies in the same folder because a rename cannot cross file systems.
  std::string temporary = directory + "/" + TemporaryPrefix(NameOf(path, directory)) + "XXXXXX";
  // mkostemp puts the chosen characters over the XXXXXX, so `temporary` then holds the real name
  // for the rename and the unlink.
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) return UniqueFd();
  struct stat replaced;
  const bool keepsMode = ::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
  // The flush must come before the rename, else a crash could leave `path` naming a file whose
  // content never reached the disk.
  bool written = (!keepsMode || ::fchmod(fd.Get(), replaced.st_mode & 0777) == 0) && WriteAll(fd.Get(), content) && ::fsync(fd.Get()) == 0 &&
                 ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    // The unlink may change errno, and the caller needs the error of the step that failed.
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return UniqueFd();
  }
  // The new file is already in place, so a failed flush of the folder does not fail the write.
  SyncDirectory(directory);
  return fd;
}

}  // namespace platform::registry

namespace platform::registry {

void RemoveStaleTemporaries(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const std::string prefix = TemporaryPrefix(NameOf(path, directory));
  DIR* folder = ::opendir(directory.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::size_t length = std::strlen(entry->d_name);
    // For a file "user" the prefix ".user.tmp-" has 10 characters, so only names of 16 that begin
    // with it match.
    if (length != prefix.size() + kTemporaryRandomBytes || std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) {
      continue;
    }
    struct stat status;
    if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
  }
  ::closedir(folder);
}

std::string WriteTargetOf(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat status;
    // A missing end of the chain is answered too, so a write through a dangling link creates its
    // target.
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    // The extra byte shows truncation: a target that fills the buffer may have been cut off. Some
    // file systems report size 0 for a link, hence the 255.
    std::vector<char> target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
    const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
    std::string next(target.data(), static_cast<std::size_t>(length));
    // From "/home/u/a", the target "../b" becomes "/home/u/../b".
    current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
  }
  return path;
}

}  // namespace platform::registry
