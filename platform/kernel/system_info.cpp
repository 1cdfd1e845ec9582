// Version, module file name, command line and the stand-in Windows folder.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/kernel/kernel.h"

namespace {

// -1 means no family was set; GetVersion then reads the environment at each call.
std::atomic<int> g_family{-1};

PlatformFamily FamilyFromEnvironment() {
  const char* text = std::getenv("VELLORA_PLATFORM_FAMILY");
  if (text && (std::strcmp(text, "nt") == 0 || std::strcmp(text, "NT") == 0)) return PlatformFamily::WindowsNT;
  return PlatformFamily::Windows9x;
}

// Success returns the length without the terminator, shortage the size needed with it, leaving the
// buffer untouched. For "/tmp/w", a buffer of 7 returns 6 and a buffer of 6 returns 7, so a result
// below `size` means the text was copied.
UINT CopyOut(const std::string& text, LPSTR buffer, UINT size) {
  if (!buffer || size == 0) return static_cast<UINT>(text.size() + 1);
  if (text.size() + 1 > size) return static_cast<UINT>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<UINT>(text.size());
}

std::string ReadCommandLine() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string line;
  std::string argument;
  std::istringstream parts(raw);
  bool first = true;
  // The kernel ends each argument with a null byte, so an empty argument survives as an empty
  // piece. The arguments a, b c and an empty one become: a "b c" "".
  while (std::getline(parts, argument, '\0')) {
    if (!first) line += ' ';
    first = false;
    bool quote = argument.empty() || argument.find(' ') != std::string::npos;
    line += quote ? "\"" + argument + "\"" : argument;
  }
  return line;
}

}  // namespace

void SetReportedPlatformFamily(PlatformFamily family) { g_family = static_cast<int>(family); }

DWORD GetVersion() {
  // A stored family wins over the environment variable. In both results the low byte is the major
  // version and the next byte the minor one; the top bit is clear for NT and set for 9x.
  int stored = g_family.load();
  PlatformFamily family = stored < 0 ? FamilyFromEnvironment() : static_cast<PlatformFamily>(stored);
  if (family == PlatformFamily::WindowsNT) return 0x0A280105u;  // 5.1, build 2600
  return 0xC0000A04u;                                             // 4.10, the 9x family
}

DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
  char path[4096];
  // readlink writes no terminator, so one byte is kept back for the one added below.
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0 || !buffer || size == 0) return 0;
  path[length] = '\0';
  // A path of 25 characters in a buffer of 10 is cut to 9 plus the terminator; the call returns 9
  // and sets ERROR_INSUFFICIENT_BUFFER.
  DWORD copied = static_cast<DWORD>(length) < size ? static_cast<DWORD>(length) : size - 1;
  std::memcpy(buffer, path, copied);
  buffer[copied] = '\0';
  if (static_cast<DWORD>(length) >= size) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return copied;
}

LPCSTR GetCommandLine() {
  // Built at the first call and kept, so the returned pointer stays valid after the call.
  static const std::string line = ReadCommandLine();
  return line.c_str();
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  std::string folder;
  if (const char* own = std::getenv("VELLORA_WINDOWS_DIR"); own && *own) {
    folder = own;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    folder = std::string(data) + "/vellora/windows";
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "/tmp") + "/.local/share/vellora/windows";
  }
  return CopyOut(folder, buffer, size);
}
