// The process's current folder, against which relative paths are taken.
#pragma once

#include <string>

namespace platform::files {

// The current folder's absolute path; false when it cannot be told (it was removed, say).
bool CurrentFolder(std::string& path);
// Makes `path` the current folder; false when it cannot be entered.
bool EnterFolder(const std::string& path);

}  // namespace platform::files
