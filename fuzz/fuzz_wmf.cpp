// libFuzzer target: the metafile decoder (libwmf) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_outcome.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodeWmf(data, size, picture, error), picture, error);
  // The metafile is drawn in a child process: a fault there (its sanitizer report is above) is
  // a finding here.
  if (error == platform::imaging::kWmfDecoderCrashed) __builtin_trap();
  return 0;
}
