// Opening documents and links with the desktop's opener, from an argument vector.
#include <cstdlib>
#include <cstring>

#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"

namespace platform::shell {

std::string DocumentOpener() {
  const char* opener = std::getenv("VELLORA_OPENER");
  return opener && *opener ? opener : "xdg-open";
}

}  // namespace platform::shell

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, int) {
  auto result = [](std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
  if (verb && std::strcmp(verb, "open") != 0) return result(SE_ERR_NOASSOC);
  if (!file || !*file) return result(ERROR_FILE_NOT_FOUND);
  PROCESS_INFORMATION started{};
  if (!CreateProcess({platform::shell::DocumentOpener(), file}, &started)) return result(ERROR_FILE_NOT_FOUND);
  CloseHandle(started.hProcess);
  return result(42);
}
