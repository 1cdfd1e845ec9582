/*
 * Reads and changes the process-wide current folder through getcwd and chdir; a failed read leaves
 * path untouched.
 */
#include "platform/crt/current_folder.h"

#include <unistd.h>

#include <climits>

namespace platform::files {

bool CurrentFolder(std::string& path) {
  char current[PATH_MAX];
  if (!::getcwd(current, sizeof current)) return false;
  path = current;
  return true;
}

bool EnterFolder(const std::string& path) { return ::chdir(path.c_str()) == 0; }

}  // namespace platform::files
