// WBMP files of type 0: black and white, one bit per pixel, 1 = white.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging {
namespace {

using readers::ByteReader;
using readers::Fail;

// Four 7-bit groups already exceed the largest picture side.
constexpr int kLongestInteger = 4;

// A multi-byte integer: 7 bits a byte, most significant first, high bit set on all but the last.
bool ReadMultiByte(ByteReader& in, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < kLongestInteger; ++i) {
    std::uint8_t byte = 0;
    if (!in.U8(byte)) return false;
    value = (value << 7) | (byte & 0x7Fu);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace

bool DecodeWbmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;  // unless the caller's is open
  return readers::GuardedDecode(out, error, [&] {
    ByteReader in(data, size);
    std::uint32_t type = 0;
    std::uint8_t fixedHeader = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!ReadMultiByte(in, type) || !in.U8(fixedHeader)) return Fail(error, "WBMP: truncated header");
    if (type != 0 || fixedHeader != 0) return Fail(error, "WBMP: unsupported type");
    if (!ReadMultiByte(in, width) || !ReadMultiByte(in, height)) return Fail(error, "WBMP: bad header");
    if (!AcceptableSize(width, height)) return Fail(error, "WBMP: picture size out of range");
    const std::size_t rowBytes = (std::size_t{width} + 7) / 8;
    const std::uint8_t* rows = nullptr;
    if (!in.Bytes(rowBytes * height, rows)) return Fail(error, "WBMP: truncated pixel data");

    if (!readers::AllocatePicture(width, height, out, error)) return false;
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* bits = rows + y * rowBytes;
      std::uint8_t* dst = readers::PictureRow(out, y);
      for (std::size_t x = 0; x < width; ++x, dst += 4) {
        const std::uint8_t level = ((bits[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        readers::StorePixel(dst, readers::Bgra{level, level, level, 255});
      }
    }
    out.hasAlpha = false;
    return true;
  });
}

}  // namespace platform::imaging
