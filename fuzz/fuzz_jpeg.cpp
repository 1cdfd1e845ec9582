// libFuzzer target: the JPEG decoder on arbitrary bytes, whole and at a reduced scale into the
// resampler, as the kit uses it for a picture shown small; and the same bytes as an open file,
// read a piece at a time, which must give exactly what the bytes in memory give.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_outcome.h"
#include "platform/imaging/jpeg_decoder.h"
#include "platform/imaging/picture_file.h"
#include "platform/imaging/resampler.h"
#include "platform/imaging/row_sink.h"

namespace {

// The bytes written to an anonymous in-memory file, opened the way the kit opens a picture.
bool OpenAsFile(const std::uint8_t* data, std::size_t size, platform::imaging::PictureFile& file) {
  const int fd = ::memfd_create("fuzz-jpeg", MFD_CLOEXEC);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  std::string error;
  const bool opened = written == size && file.Open(("/proc/self/fd/" + std::to_string(fd)).c_str(), error);
  ::close(fd);
  return opened && file.Format() == platform::imaging::PictureFormat::Jpeg;
}

void CheckFileMatchesMemory(const std::uint8_t* data, std::size_t size, bool headerRead,
                            const platform::imaging::DecodedImage& fromMemory, bool decoded) {
  platform::imaging::PictureFile file;
  if (!OpenAsFile(data, size, file)) return;
  platform::imaging::JpegInfo info;
  std::string error;
  if (platform::imaging::ReadJpegInfo(file, info, error) != headerRead) __builtin_trap();
  platform::imaging::ImageSink sink;
  platform::imaging::DecodedImage picture;
  const bool fileDecoded = platform::imaging::DecodeJpegRows(file, 1, sink, error) && sink.Finish(picture);
  if (fileDecoded != decoded) __builtin_trap();
  if (decoded && (picture.width != fromMemory.width || picture.height != fromMemory.height ||
                  picture.bgra != fromMemory.bgra)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::imaging::DecodedImage picture;
  std::string error;
  const bool decoded = platform::imaging::DecodeJpeg(data, size, picture, error);
  CheckOutcome(decoded, picture, error);

  platform::imaging::JpegInfo info;
  const bool headerRead = platform::imaging::ReadJpegInfo(data, size, info, error);
  if (headerRead) {
    const int width = info.width / 3 + 1, height = info.height / 3 + 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    platform::imaging::ResamplingSink sink(width, height, {0, 0, width, height}, out.data(), width * 4L);
    const int reduction = platform::imaging::ChooseJpegReduction(info.width, info.height, width, height);
    if (platform::imaging::DecodeJpegRows(data, size, reduction, sink, error) && !sink.Complete()) __builtin_trap();
  }
  CheckFileMatchesMemory(data, size, headerRead, picture, decoded);
  return 0;
}
