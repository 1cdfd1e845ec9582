// libFuzzer target: the SVG decoder on arbitrary bytes, drawn at a small fixed size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_outcome.h"
#include "platform/imaging/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodeSvgAt(data, size, 64, 48, picture, error), picture, error);
  return 0;
}
