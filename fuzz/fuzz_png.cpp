// libFuzzer target: the PNG decoder on arbitrary bytes, whole and row by row into the
// resampler, as the kit uses it for a picture shown small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_outcome.h"
#include "platform/imaging/png_decoder.h"
#include "platform/imaging/resampler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodePng(data, size, picture, error), picture, error);

  platform::imaging::PngInfo info;
  if (platform::imaging::ReadPngInfo(data, size, info, error)) {
    const int width = info.width / 3 + 1, height = info.height / 3 + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    platform::imaging::ResamplingSink sink(width, height, {0, 0, width, height}, out.data(), width * 4L);
    if (platform::imaging::DecodePngRows(data, size, sink, error) && !sink.Complete()) __builtin_trap();
  }
  return 0;
}
