// libFuzzer target: the ICO reader on arbitrary bytes. Besides the sanitizers' checks, a
// success must describe its pixels exactly and a failure must leave no picture and a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"

#ifdef VELLORA_FUZZ_PNG_STAND_IN
// FUZZ BUILD ONLY: no platform source defines the PNG decoder yet (see fuzz/CMakeLists.txt),
// so icons holding PNG images are refused here; the bitmap path is fuzzed in full.
namespace platform::imaging {
bool DecodePng(const std::uint8_t*, std::size_t, DecodedImage&, std::string& error) {
  error = "PNG decoder not linked into this fuzz build";
  return false;
}
}  // namespace platform::imaging
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  if (platform::imaging::DecodeIco(data, size, picture, error)) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgra.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
      __builtin_trap();
    }
  } else if (!picture.bgra.empty() || error.empty()) {
    __builtin_trap();
  }
  return 0;
}
