// BMP files: the 14-byte file header in front of a device-independent bitmap.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/dib.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging {

namespace {
constexpr std::size_t kFileHeaderSize = 14;
}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;  // unless the caller's is open
  using namespace readers;
  return GuardedDecode(out, error, [&] {
    if (size < kFileHeaderSize) return Fail(error, "BMP: truncated file header");
    if (data[0] != 'B' || data[1] != 'M') return Fail(error, "BMP: not a bitmap file");
    const std::uint32_t pixelOffset = LoadU32(data + 10);
    DibSource source;
    source.data = data + kFileHeaderSize;
    source.size = size - kFileHeaderSize;
    // Some writers leave the offset zero; the pixels then follow the palette.
    if (pixelOffset >= kFileHeaderSize) source.pixelOffset = pixelOffset - kFileHeaderSize;
    if (!DecodeDib(source, out, error)) {
      error = "BMP: " + error;
      return false;
    }
    return true;
  });
}

}  // namespace platform::imaging
