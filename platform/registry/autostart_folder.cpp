/*
 * Stores each value as one ".desktop" file in a single folder and reads, writes or deletes it with
 * direct file calls. The name is checked first, then EntryFileName picks the file, and the
 * functions of desktop_entry.h make or parse its text. Only the folder's path is kept in memory,
 * so a call sees the entries as they are at that moment.
 */
#include "platform/registry/autostart_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/registry/desktop_entry.h"
#include "platform/registry/files.h"
#include "platform/registry/hive.h"

namespace platform::registry {
namespace {

constexpr std::string_view kSuffix = ".desktop";
constexpr std::size_t kMaxFileNameLength = 255;

bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (IsControlCharacter(c)) return true;
  }
  return false;
}

}  // namespace

bool AutostartFolder::IsValidEntryName(std::string_view name) {
  // The suffix counts towards the limit of 255 bytes: its 8 bytes leave 247 for the name.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !HasControlCharacter(name) && name.size() + kSuffix.size() <= kMaxFileNameLength;
}

bool AutostartFolder::IsValidProgram(std::string_view program) {
  return !program.empty() && !HasControlCharacter(program);
}

std::string AutostartFolder::EntryFileName(std::string_view name) const {
  std::string exact = std::string(name) + std::string(kSuffix);
  struct stat status;
  // The exact spelling wins without a scan of the folder. lstat also finds a link whose target is
  // gone.
  if (::lstat((directory_ + "/" + exact).c_str(), &status) == 0) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(directory_.c_str()), ::closedir);
  if (!directory) return exact;
  std::string wanted = FoldCase(exact);
  while (dirent* entry = ::readdir(directory.get())) {
    if (FoldCase(entry->d_name) == wanted) return entry->d_name;
  }
  return exact;
}

std::optional<std::string> AutostartFolder::ReadProgram(std::string_view name) const {
  if (!IsValidEntryName(name)) return std::nullopt;
  UniqueFd file(::open(EntryPath(name).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status;
  std::string text;
  if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      !ReadToEnd(file.Get(), text)) {
    return std::nullopt;
  }
  return CommandOfAutostartEntry(text);
}

LONG AutostartFolder::WriteProgram(std::string_view name, std::string_view program) const {
  if (!IsValidEntryName(name) || !IsValidProgram(program)) return ERROR_INVALID_PARAMETER;
  if (!MakeDirectories(directory_)) return ERROR_REGISTRY_IO_FAILED;
  // When "Foo.desktop" exists and the caller says "foo", that file is rewritten and shown as
  // "Foo"; a second file would answer to the same value name.
  std::string fileName = EntryFileName(name);
  std::string shownName = fileName.substr(0, fileName.size() - kSuffix.size());
  UniqueFd written = WriteFileAtomically(directory_ + "/" + fileName, FormatAutostartEntry(shownName, program));
  return written.Valid() ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG AutostartFolder::RemoveEntry(std::string_view name) const {
  // An entry that ReadProgram does not count, such as a hidden one, is answered as not found and
  // its file stays.
  if (!ReadProgram(name)) return ERROR_FILE_NOT_FOUND;
  if (::unlink(EntryPath(name).c_str()) == 0) return ERROR_SUCCESS;
  // The file may vanish between the read and the unlink, which is also answered as not found.
  return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
}

}  // namespace platform::registry
