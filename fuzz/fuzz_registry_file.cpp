// Feeds arbitrary bytes to the hive file reader. Whatever it accepts must write back to a
// text that reads as the same hive, and writing that hive again must give the same text;
// whatever it rejects must say where and why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/hive_text.h"

using platform::registry::FormatHive;
using platform::registry::ParseHive;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kRoot = "HKEY_CURRENT_USER";
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = ParseHive(text, kRoot);
  if (!parsed.hive) {
    if (parsed.errorLine == 0 || parsed.error.empty()) std::abort();
    return 0;
  }
  std::string written = FormatHive(*parsed.hive, kRoot);
  auto again = ParseHive(written, kRoot);
  if (!again.hive || !(*again.hive == *parsed.hive)) std::abort();
  if (FormatHive(*again.hive, kRoot) != written) std::abort();
  return 0;
}
