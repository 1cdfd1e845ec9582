#include "platform/registry/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform::registry {
namespace {

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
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
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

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
  if (parent != path && parent != "." && !MakeDirectories(parent)) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReadToEnd(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count == 0) return true;
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(count));
  }
}

UniqueFd WriteFileAtomically(const std::string& path, std::string_view content) {
  std::string directory = DirectoryOf(path);
  std::string temporary = directory + "/." + path.substr(directory.size() + 1) + ".tmp-XXXXXX";
  UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.Valid()) return UniqueFd();
  bool written = WriteAll(fd.Get(), content) && ::fsync(fd.Get()) == 0 &&
                 ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return UniqueFd();
  }
  SyncDirectory(directory);
  return fd;
}

}  // namespace platform::registry
