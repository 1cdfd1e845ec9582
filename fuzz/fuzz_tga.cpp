// libFuzzer target: the TGA reader on arbitrary bytes. Besides the sanitizers' checks, a
// success must describe its pixels exactly and a failure must leave no picture and a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  if (platform::imaging::DecodeTga(data, size, picture, error)) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgra.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
      __builtin_trap();
    }
  } else if (!picture.bgra.empty() || error.empty()) {
    __builtin_trap();
  }
  return 0;
}
