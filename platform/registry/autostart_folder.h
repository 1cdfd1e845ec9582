// Internal: the values of the per-user Run key, kept as autostart entries: value "Name"
// is the file "Name.desktop" in the folder, its data the program the entry starts. Names
// compare without regard to ASCII letter case, like every value name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform::registry {

class AutostartFolder {
 public:
  explicit AutostartFolder(std::string directory) : directory_(std::move(directory)) {}

  // A name that stays one file inside the folder: not empty, no '/', no control
  // characters, not "." or "..".
  static bool IsValidEntryName(std::string_view name);
  // A program path an entry can start: not empty, no control characters.
  static bool IsValidProgram(std::string_view program);

  // The program the entry starts; empty when there is no such entry (or it is hidden or
  // starts nothing).
  std::optional<std::string> ReadProgram(std::string_view name) const;
  LONG WriteProgram(std::string_view name, std::string_view program) const;
  // ERROR_FILE_NOT_FOUND when there is no such entry.
  LONG RemoveEntry(std::string_view name) const;

 private:
  // The file of the entry: the existing one whose name matches in any letter case, else
  // "<name>.desktop".
  std::string EntryFileName(std::string_view name) const;
  std::string EntryPath(std::string_view name) const { return directory_ + "/" + EntryFileName(name); }

  std::string directory_;
};

}  // namespace platform::registry
