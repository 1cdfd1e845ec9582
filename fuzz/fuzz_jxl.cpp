// libFuzzer target: the JPEG XL decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_outcome.h"
#include "platform/imaging/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodeJxl(data, size, picture, error), picture, error);
  return 0;
}
