/*
 * Maps the result of stat to attribute flags or a last error.
 */
#include "platform/kernel/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/kernel/kernel.h"

DWORD GetFileAttributes(LPCSTR path) {
  struct stat status;
  if (!path || ::stat(path, &status) != 0) {
    // A null path never reaches stat, so errno would be stale and is not consulted.
    SetLastError(path && (errno == EACCES || errno == EPERM) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
