// libFuzzer target: the JPEG decoder on arbitrary bytes, whole and at a reduced scale into the
// resampler, as the kit uses it for a picture shown small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_outcome.h"
#include "platform/imaging/jpeg_decoder.h"
#include "platform/imaging/resampler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  CheckOutcome(platform::imaging::DecodeJpeg(data, size, picture, error), picture, error);

  platform::imaging::JpegInfo info;
  if (platform::imaging::ReadJpegInfo(data, size, info, error)) {
    const int width = info.width / 3 + 1, height = info.height / 3 + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    platform::imaging::ResamplingSink sink(width, height, {0, 0, width, height}, out.data(), width * 4L);
    const int reduction = platform::imaging::ChooseJpegReduction(info.width, info.height, width, height);
    if (platform::imaging::DecodeJpegRows(data, size, reduction, sink, error) && !sink.Complete()) __builtin_trap();
  }
  return 0;
}
