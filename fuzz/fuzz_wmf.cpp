// libFuzzer target: the metafile decoder (libwmf) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodeWmf(data, size, picture, error), picture, error);
  return 0;
}
