// Internal: the file operations the registry and the autostart entries share, and where
// they live.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/registry/unique_fd.h"

namespace platform::registry {

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string ConfigHome();
// The folder of the hive files: <config home>/vellora.
std::string RegistryDirectory();
// The user's autostart entries: <config home>/autostart.
std::string AutostartDirectory();

std::string DirectoryOf(const std::string& path);
// Creates the folder and its missing parents (mode 0700). False with errno on failure.
bool MakeDirectories(const std::string& path);
// The largest file the registry reads: far beyond any real settings file or autostart entry.
inline constexpr std::size_t kLargestReadFile = std::size_t{4} << 20;
// Reads from `fd` to its end. False with errno on failure, and with EFBIG (after reading a
// little more than `limit` bytes) when the file holds more than `limit` bytes.
bool ReadToEnd(int fd, std::string& text, std::size_t limit = kLargestReadFile);
// Replaces the file at `path` with `content` so that a reader sees either the old or the
// new file whole: a hidden temporary file in the same folder (with the mode of the file it
// replaces, else 0600), flushed to disk, renamed over `path`, the folder flushed. Answers the new file, still open, or an invalid
// descriptor with errno set.
UniqueFd WriteFileAtomically(const std::string& path, std::string_view content);
// Removes the temporary files that writes of `path` interrupted by a crash or a kill left in
// its folder. Only safe under the lock that every writer of `path` holds.
void RemoveStaleTemporaries(const std::string& path);
// Where a write of `path` must go so that a symbolic link there stays a link: the path at the
// end of the chain of links (relative links taken from their own folder), or `path` itself
// when it is no link. A chain that loops or is too long answers `path`.
std::string WriteTargetOf(const std::string& path);

}  // namespace platform::registry
