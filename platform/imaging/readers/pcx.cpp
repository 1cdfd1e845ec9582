// PCX files: 1-bit, 16-colour (packed or in four planes), 256-colour and 24-bit pictures,
// run-length encoded scan lines.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/pcx_scan_line_reader.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging {
namespace {

using readers::Bgra;
using readers::ByteReader;
using readers::Fail;

// Turns a PCX file in memory into BGRA pixels, one scan line at a time. The header is read and
// checked, reduced to one of five layouts, and used to work out where the pixel data ends and
// whether enough of it can be there; only then is the picture allocated. Each line is unpacked
// into one reused buffer, with its planes end to end, and converted from there. ConvertLine does
// no bounds checks of its own, so it relies on ChooseLayout having passed the header.
constexpr std::size_t kHeaderSize = 128;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr std::size_t kTrailingPaletteSize = 1 + 256 * 3;
// A run's count has six bits, so no run gives more than 63 bytes.
constexpr std::size_t kLongestRun = 63;

enum class Layout { Mono, Packed16, Planar16, Indexed256, Rgb };

// Width and height are 64-bit so that products with them don't wrap. headerPalette points into the
// input, which has to outlive the header.
struct PcxHeader {
  std::uint8_t version = 0;
  bool encoded = true;
  unsigned bitsPerPixel = 0;
  unsigned planes = 0;
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::size_t bytesPerLine = 0;
  const std::uint8_t* headerPalette = nullptr;  // 16 RGB entries
  Layout layout = Layout::Mono;
};

bool ReadHeader(const std::uint8_t* data, std::size_t size, PcxHeader& header, std::string& error) {
  // This one test covers the direct reads below, the last of which ends at byte 67, and the 48
  // palette bytes from 16 on.
  if (size < kHeaderSize) return Fail(error, "PCX: truncated header");
  if (data[0] != kManufacturer) return Fail(error, "PCX: not a PCX file");
  header.version = data[1];
  if (header.version > 5 || header.version == 1) return Fail(error, "PCX: unsupported version");
  if (data[2] > 1) return Fail(error, "PCX: unsupported encoding");
  header.encoded = data[2] == 1;
  header.bitsPerPixel = data[3];
  const unsigned xMin = readers::LoadU16(data + 4);
  const unsigned yMin = readers::LoadU16(data + 6);
  const unsigned xMax = readers::LoadU16(data + 8);
  const unsigned yMax = readers::LoadU16(data + 10);
  // Both corners belong to the picture, so columns 0 to 639 make 640. An inverted window has to be
  // refused first, since the unsigned subtraction would wrap.
  if (xMax < xMin || yMax < yMin) return Fail(error, "PCX: bad picture window");
  header.width = xMax - xMin + 1u;
  header.height = yMax - yMin + 1u;
  header.headerPalette = data + 16;
  header.planes = data[65];
  header.bytesPerLine = readers::LoadU16(data + 66);
  return true;
}

bool ChooseLayout(PcxHeader& header, std::string& error) {
  const unsigned bits = header.bitsPerPixel;
  const unsigned planes = header.planes;
  if (bits == 1 && planes == 1) {
    header.layout = Layout::Mono;
  } else if (bits == 4 && planes == 1) {
    header.layout = Layout::Packed16;
  } else if (bits == 1 && planes == 4) {
    header.layout = Layout::Planar16;
  } else if (bits == 8 && planes == 1) {
    header.layout = Layout::Indexed256;
  } else if (bits == 8 && planes == 3) {
    header.layout = Layout::Rgb;
  } else {
    return Fail(error, "PCX: unsupported bit depth or plane count");
  }
  // bytesPerLine counts one plane. A 1-bit line of 641 pixels needs (641 + 7) / 8 = 81 bytes;
  // anything beyond that is padding, which ConvertLine doesn't read.
  if (header.bytesPerLine < (header.width * bits + 7) / 8) return Fail(error, "PCX: bytes per line too small");
  return true;
}

// The palette of 16- and 256-colour pictures: the header's 16 entries, the 256 entries
// after the 0x0C marker at the end of the file, or grey levels when that marker is absent.
std::array<Bgra, 256> BuildPalette(const PcxHeader& header, const std::uint8_t* trailingPalette) {
  std::array<Bgra, 256> palette{};
  if (header.layout == Layout::Indexed256) {
    for (unsigned i = 0; i < 256; ++i) {
      const std::uint8_t* rgb = trailingPalette ? trailingPalette + 3 * i : nullptr;
      const std::uint8_t level = static_cast<std::uint8_t>(i);
      palette[i] = rgb ? Bgra{rgb[2], rgb[1], rgb[0], 255} : Bgra{level, level, level, 255};
    }
  } else {
    for (unsigned i = 0; i < 16; ++i) {
      const std::uint8_t* rgb = header.headerPalette + 3 * i;
      palette[i] = Bgra{rgb[2], rgb[1], rgb[0], 255};
    }
  }
  return palette;
}

void ConvertLine(const PcxHeader& header, const std::uint8_t* line, const std::array<Bgra, 256>& palette,
                 std::uint8_t* dst) {
  const std::size_t width = static_cast<std::size_t>(header.width);
  const std::size_t planeBytes = header.bytesPerLine;
  for (std::size_t x = 0; x < width; ++x, dst += 4) {
    switch (header.layout) {
      case Layout::Mono: {
        // The leftmost pixel is the top bit: x = 10 reads byte 1, shifted right by 5.
        const std::uint8_t level = ((line[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
        readers::StorePixel(dst, Bgra{level, level, level, 255});
        break;
      }
      case Layout::Packed16:
        readers::StorePixel(dst, palette[(x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4]);
        break;
      case Layout::Planar16: {
        unsigned index = 0;
        for (unsigned plane = 0; plane < 4; ++plane) {
          // Plane 0 gives the lowest bit of the index: set bits in planes 0 and 2 alone make 1 + 4
          // = 5.
          index |= ((line[plane * planeBytes + (x >> 3)] >> (7 - (x & 7))) & 1u) << plane;
        }
        readers::StorePixel(dst, palette[index]);
        break;
      }
      case Layout::Indexed256:
        readers::StorePixel(dst, palette[line[x]]);
        break;
      case Layout::Rgb:
        // The red, green and blue planes follow one another, so blue comes from the third.
        readers::StorePixel(dst, Bgra{line[2 * planeBytes + x], line[planeBytes + x], line[x], 255});
        break;
    }
  }
}

}  // namespace

bool DecodePcx(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;  // unless the caller's is open
  return readers::GuardedDecode(out, error, [&] {
    PcxHeader header;
    if (!ReadHeader(data, size, header, error)) return false;
    if (!AcceptableSize(header.width, header.height)) return Fail(error, "PCX: picture size out of range");
    if (!ChooseLayout(header, error)) return false;

    std::size_t pixelDataEnd = size;
    const std::uint8_t* trailingPalette = nullptr;
    // The size test leaves room for the header and the 769 palette bytes without overlap. In a
    // 10000-byte file the marker sits at 9231 and the colours start at 9232.
    if (header.layout == Layout::Indexed256 && size >= kHeaderSize + kTrailingPaletteSize &&
        data[size - kTrailingPaletteSize] == kPaletteMarker) {
      pixelDataEnd = size - kTrailingPaletteSize;
      trailingPalette = data + pixelDataEnd + 1;
    }
    const std::size_t lineBytes = header.planes * header.bytesPerLine;
    const std::uint64_t unpackedBytes = header.height * lineBytes;
    // A lower bound, not the real packed size: 38400 unpacked bytes can't come from fewer than 610
    // packed ones.
    const std::uint64_t smallestPacked = header.encoded ? (unpackedBytes + kLongestRun - 1) / kLongestRun : unpackedBytes;
    if (smallestPacked > pixelDataEnd - kHeaderSize) return Fail(error, "PCX: truncated pixel data");

    if (!readers::AllocatePicture(header.width, header.height, out, error)) return false;
    const std::array<Bgra, 256> palette = BuildPalette(header, trailingPalette);
    // Built once, outside the loop, because it holds the unfinished run between lines.
    readers::PcxScanLineReader reader(data + kHeaderSize, pixelDataEnd - kHeaderSize, header.encoded);
    std::vector<std::uint8_t> line(lineBytes);
    for (std::size_t y = 0; y < header.height; ++y) {
      // The bound above can pass a file that still ends early; GuardedDecode then clears the
      // picture already allocated.
      if (!reader.Read(line.data(), line.size())) return Fail(error, "PCX: truncated pixel data");
      ConvertLine(header, line.data(), palette, readers::PictureRow(out, y));
    }
    out.hasAlpha = false;
    return true;
  });
}

}  // namespace platform::imaging
