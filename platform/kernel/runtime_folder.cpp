// The user's runtime folder, made and checked.
#include "platform/kernel/runtime_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace platform::kernel {
namespace {

// The lines already written; `lock` guards `said`.
struct SaidLines {
  std::mutex lock;
  std::set<std::string> said;
};

SaidLines& Said() {
  // Never deleted, so ReportOnce still works when called from destructors of static objects at
  // exit.
  static SaidLines* lines = new SaidLines();
  return *lines;
}

std::string RefusalOf(const std::string& path, const std::string& why) {
  return "the runtime folder " + path + " " + why +
         "; nothing is kept there (remove it, or set XDG_RUNTIME_DIR to a folder of your own)";
}

// A folder of this user's, closed to everybody else (made so when it is the user's).
bool IsPrivateFolder(int folder, const std::string& path, std::string* problem) {
  auto refuse = [&](const std::string& why) {
    if (problem) *problem = RefusalOf(path, why);
    return false;
  };
  // The checks go through the open descriptor, so they concern the very folder the caller receives
  // even if the path is replaced meanwhile.
  struct stat status {};
  if (::fstat(folder, &status) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) return refuse("is not a folder");
  // Ownership is settled before the mode is touched: a process running as root could otherwise
  // change the mode of another user's folder.
  if (status.st_uid != ::geteuid()) return refuse("belongs to another user (uid " + std::to_string(status.st_uid) + ")");
  // 077 selects the group and other bits: 0755 leaves 055 and is narrowed to 0700, while 0700
  // leaves 0 and needs no call.
  if ((status.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0) {
    return refuse("is open to other users and cannot be closed");
  }
  return true;
}

}  // namespace

std::string RuntimeFolderPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An empty variable counts as unset; user 1000 then gets /tmp/vellora-1000.
  if (runtime && *runtime) return std::string(runtime) + "/vellora";
  return "/tmp/vellora-" + std::to_string(::geteuid());
}

UniqueFd OpenRuntimeFolder(std::string* problem) {
  const std::string path = RuntimeFolderPath();
  std::string reason;
  // EEXIST is no failure here: whatever already stands at the path is judged below, once it is
  // open.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = RefusalOf(path, std::string("cannot be made: ") + std::strerror(errno));
  } else {
    // O_NOFOLLOW: a link in the folder's place fails here instead of leading elsewhere.
    UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) {
      reason = RefusalOf(path, errno == ELOOP || errno == ENOTDIR ? "is a link or not a folder"
                                                                    : std::string("cannot be opened: ") + std::strerror(errno));
    } else if (IsPrivateFolder(folder.Get(), path, &reason)) {
      // The only successful way out; `problem` is left untouched, and nothing is reported.
      return folder;
    }
  }
  ReportOnce(reason);
  if (problem) *problem = reason;
  return UniqueFd();
}

void ReportOnce(const std::string& line) {
  SaidLines& lines = Said();
  {
    std::lock_guard guard(lines.lock);
    // insert() answers false for a line already in the set, so of several threads bringing the
    // same line one alone goes on to write it, after the lock is released.
    if (!lines.said.insert(line).second) return;
  }
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
}

}  // namespace platform::kernel
