// The namespace of per-user names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/per_user_namespace.h"

namespace platform::kernel {
namespace {

// FNV-1a, 64 bits: a short, stable name for a path of any length.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string PerUserNamespace() {
  std::string name = "vellora-" + std::to_string(::getuid());
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(Fnv1a(runtime)));
    name += "-";
    name += digits;
  }
  return name;
}

}  // namespace platform::kernel
