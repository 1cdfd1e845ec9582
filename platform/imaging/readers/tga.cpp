// TGA files: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/picture_builder.h"
#include "platform/imaging/readers/tga_colour_map.h"
#include "platform/imaging/readers/tga_pixel_stream.h"

namespace platform::imaging {
namespace {

using readers::Bgra;
using readers::ByteReader;
using readers::Fail;

// Decodes TGA pictures from memory to BGRA pixels. One ByteReader walks through the header, the id
// field, the colour map and the pixels, so each has to be read or skipped in that order before the
// next can be found. The header is checked before its sizes are used, and the bytes left are
// compared with the least the picture can need before it is allocated. Pixels then come one by one
// from the stream, in file order, and the descriptor's bits decide where they land; alpha is
// judged once all are stored.
constexpr std::uint8_t kColourMapped = 1;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kGrey = 3;
constexpr std::uint8_t kRunLengthFlag = 8;  // types 9, 10 and 11 are 1, 2 and 3 encoded
// The packet's seven-bit count is stored less one, so it reaches 128.
constexpr std::size_t kLongestPacket = 128;

struct TgaHeader {
  std::uint8_t idLength = 0;
  std::uint8_t colourMapType = 0;
  std::uint8_t imageType = 0;
  std::uint16_t mapFirst = 0;
  std::uint16_t mapLength = 0;
  std::uint8_t mapEntryBits = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t pixelBits = 0;
  std::uint8_t descriptor = 0;

  // Only the run-length bit is removed: type 10 gives 2, while a type such as 32 stays as it is
  // and fails in CheckHeader.
  std::uint8_t baseType() const { return imageType & ~kRunLengthFlag; }
  bool runLength() const { return (imageType & kRunLengthFlag) != 0; }
  bool topOrigin() const { return (descriptor & 0x20) != 0; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  bool attributeBits() const { return (descriptor & 0x0F) != 0; }
  // Rounds up, so that 15-bit pixels take two bytes.
  std::size_t pixelBytes() const { return (pixelBits + 7u) / 8; }
};

bool ReadHeader(ByteReader& in, TgaHeader& header) {
  std::uint16_t xOrigin = 0;
  std::uint16_t yOrigin = 0;
  // The reads follow the file's field order, and && stops at the first that fails. The origin is
  // read only to get past it.
  return in.U8(header.idLength) && in.U8(header.colourMapType) && in.U8(header.imageType) &&
         in.U16(header.mapFirst) && in.U16(header.mapLength) && in.U8(header.mapEntryBits) && in.U16(xOrigin) &&
         in.U16(yOrigin) && in.U16(header.width) && in.U16(header.height) && in.U8(header.pixelBits) &&
         in.U8(header.descriptor);
}

bool IsColourDepth(unsigned bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

bool CheckHeader(const TgaHeader& header, std::string& error) {
  if (header.colourMapType > 1) return Fail(error, "TGA: bad colour map type");
  switch (header.baseType()) {
    case kColourMapped:
      if (header.colourMapType != 1) return Fail(error, "TGA: colour map missing");
      // Eight-bit indexes make pixelBytes() 1, so DecodePixels finds the whole index in pixel[0].
      if (header.pixelBits != 8 || !IsColourDepth(header.mapEntryBits)) {
        return Fail(error, "TGA: unsupported colour map depth");
      }
      return true;
    case kTrueColour:
      if (!IsColourDepth(header.pixelBits)) return Fail(error, "TGA: unsupported pixel depth");
      return true;
    case kGrey:
      if (header.pixelBits != 8) return Fail(error, "TGA: unsupported grey depth");
      return true;
    default:
      return Fail(error, "TGA: unsupported image type");
  }
}

// Skips the colour map of a picture that has no use for it; reads it otherwise.
bool ReadColourMap(ByteReader& in, const TgaHeader& header, readers::TgaColourMap& map) {
  if (header.colourMapType == 0) return true;
  // Only the map's size in bytes matters here, so its depth isn't checked: 256 entries of 24 bits
  // skip 768 bytes.
  if (header.baseType() != kColourMapped) return in.Skip((header.mapEntryBits + 7u) / 8 * header.mapLength);
  return map.Read(in, header.mapFirst, header.mapLength, header.mapEntryBits, header.attributeBits());
}

// The fewest bytes that can hold the picture's pixels, so that a short file fails before
// anything is allocated.
std::uint64_t SmallestPixelData(const TgaHeader& header, std::uint64_t pixels) {
  if (!header.runLength()) return pixels * header.pixelBytes();
  // The cheapest packet is a repeated pixel: 300 pixels of 24 bits need three packets of 1 + 3
  // bytes, 12 in all.
  return (pixels + kLongestPacket - 1) / kLongestPacket * (1 + header.pixelBytes());
}

bool DecodePixels(ByteReader& in, const TgaHeader& header, const readers::TgaColourMap& map, DecodedImage& out,
                  std::string& error) {
  const std::size_t width = header.width;
  const std::size_t height = header.height;
  const bool withAlpha = header.attributeBits();
  readers::TgaPixelStream stream(in, header.pixelBytes(), header.runLength());
  for (std::size_t fileRow = 0; fileRow < height; ++fileRow) {
    // Rows are stored bottom first unless the top-origin bit is set: with a height of 100, file
    // row 0 becomes row 99.
    std::uint8_t* row = readers::PictureRow(out, header.topOrigin() ? fileRow : height - 1 - fileRow);
    for (std::size_t column = 0; column < width; ++column) {
      const std::uint8_t* pixel = stream.Next();
      if (!pixel) return Fail(error, "TGA: truncated pixel data");
      Bgra colour;
      switch (header.baseType()) {
        case kColourMapped:
          colour = map[pixel[0]];
          break;
        case kGrey:
          colour = Bgra{pixel[0], pixel[0], pixel[0], 255};
          break;
        default:
          colour = readers::TgaColourAt(pixel, header.pixelBits, withAlpha);
          break;
      }
      const std::size_t x = header.rightToLeft() ? width - 1 - column : column;
      readers::StorePixel(row + x * 4, colour);
    }
  }
  return true;
}

}  // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;  // unless the caller's is open
  return readers::GuardedDecode(out, error, [&] {
    ByteReader in(data, size);
    TgaHeader header;
    if (!ReadHeader(in, header)) return Fail(error, "TGA: truncated header");
    if (!CheckHeader(header, error)) return false;
    if (!AcceptableSize(header.width, header.height)) return Fail(error, "TGA: picture size out of range");
    readers::TgaColourMap map;
    if (!in.Skip(header.idLength) || !ReadColourMap(in, header, map)) return Fail(error, "TGA: truncated header");
    // Compared only after the id field and the colour map are passed, so that their bytes don't
    // count as pixels.
    if (SmallestPixelData(header, std::uint64_t{header.width} * header.height) > in.remaining()) {
      return Fail(error, "TGA: truncated pixel data");
    }
    if (!readers::AllocatePicture(header.width, header.height, out, error)) return false;
    if (!DecodePixels(in, header, map, out, error)) return false;
    if (header.attributeBits()) {
      // Has to come before the summary, or an all-zero channel would leave the whole picture
      // transparent. One nonzero alpha is enough to keep the stored values.
      if (readers::AllAlphaZero(out)) readers::MakeOpaque(out);  // an alpha channel nobody filled in
      out.hasAlpha = readers::AnyAlphaBelowOpaque(out);
    }
    return true;
  });
}

}  // namespace platform::imaging
