// TGA files: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging {
namespace {

using readers::Bgra;
using readers::ByteReader;
using readers::Fail;

constexpr std::uint8_t kColourMapped = 1;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kGrey = 3;
constexpr std::uint8_t kRunLengthFlag = 8;  // types 9, 10 and 11 are 1, 2 and 3 encoded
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

  std::uint8_t baseType() const { return imageType & ~kRunLengthFlag; }
  bool runLength() const { return (imageType & kRunLengthFlag) != 0; }
  bool topOrigin() const { return (descriptor & 0x20) != 0; }
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  bool attributeBits() const { return (descriptor & 0x0F) != 0; }
  std::size_t pixelBytes() const { return (pixelBits + 7u) / 8; }
};

bool ReadHeader(ByteReader& in, TgaHeader& header) {
  std::uint16_t xOrigin = 0;
  std::uint16_t yOrigin = 0;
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

// A 15-, 16-, 24- or 32-bit colour as stored in pixels and in colour map entries.
Bgra ColourAt(const std::uint8_t* bytes, unsigned bits, bool withAlpha) {
  if (bits <= 16) {
    const unsigned value = readers::LoadU16(bytes);
    return Bgra{readers::Expand5(value & 31), readers::Expand5((value >> 5) & 31),
                readers::Expand5((value >> 10) & 31), 255};
  }
  return Bgra{bytes[0], bytes[1], bytes[2], bits == 32 && withAlpha ? bytes[3] : std::uint8_t{255}};
}

class ColourMap {
 public:
  bool Read(ByteReader& in, const TgaHeader& header) {
    if (header.colourMapType == 0) return true;
    const std::size_t entryBytes = (header.mapEntryBits + 7u) / 8;
    const std::uint8_t* entries = nullptr;
    if (!in.Bytes(entryBytes * header.mapLength, entries)) return false;
    if (header.baseType() != kColourMapped) return true;  // present but unused
    first_ = header.mapFirst;
    colours_.resize(header.mapLength);
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      colours_[i] = ColourAt(entries + i * entryBytes, header.mapEntryBits, header.attributeBits());
    }
    return true;
  }

  // Indexes outside the map give black.
  Bgra operator[](unsigned index) const {
    if (index < first_ || index - first_ >= colours_.size()) return Bgra{};
    return colours_[index - first_];
  }

 private:
  unsigned first_ = 0;
  std::vector<Bgra> colours_;
};

// Hands out the stored pixels one by one, unpacking run-length packets; packets may run
// across rows.
class PixelStream {
 public:
  PixelStream(ByteReader& in, std::size_t pixelBytes, bool runLength)
      : in_(in), pixelBytes_(pixelBytes), runLength_(runLength) {}

  const std::uint8_t* Next() {
    const std::uint8_t* pixel = nullptr;
    if (!runLength_) return in_.Bytes(pixelBytes_, pixel) ? pixel : nullptr;
    if (packetLeft_ == 0) {
      std::uint8_t packet = 0;
      if (!in_.U8(packet)) return nullptr;
      packetLeft_ = (packet & 0x7Fu) + 1;
      repeated_ = nullptr;
      if ((packet & 0x80) && !in_.Bytes(pixelBytes_, repeated_)) return nullptr;
    }
    --packetLeft_;
    if (repeated_) return repeated_;
    return in_.Bytes(pixelBytes_, pixel) ? pixel : nullptr;
  }

 private:
  ByteReader& in_;
  std::size_t pixelBytes_;
  bool runLength_;
  std::size_t packetLeft_ = 0;
  const std::uint8_t* repeated_ = nullptr;
};

// The fewest bytes that can hold the picture's pixels, so that a short file fails before
// anything is allocated.
std::uint64_t SmallestPixelData(const TgaHeader& header, std::uint64_t pixels) {
  if (!header.runLength()) return pixels * header.pixelBytes();
  return (pixels + kLongestPacket - 1) / kLongestPacket * (1 + header.pixelBytes());
}

bool DecodePixels(ByteReader& in, const TgaHeader& header, const ColourMap& map, DecodedImage& out,
                  std::string& error) {
  const std::size_t width = header.width;
  const std::size_t height = header.height;
  const bool withAlpha = header.attributeBits();
  PixelStream stream(in, header.pixelBytes(), header.runLength());
  for (std::size_t fileRow = 0; fileRow < height; ++fileRow) {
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
          colour = ColourAt(pixel, header.pixelBits, withAlpha);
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
  return readers::GuardedDecode(out, error, [&] {
    ByteReader in(data, size);
    TgaHeader header;
    if (!ReadHeader(in, header)) return Fail(error, "TGA: truncated header");
    if (!CheckHeader(header, error)) return false;
    if (!AcceptableSize(header.width, header.height)) return Fail(error, "TGA: picture size out of range");
    ColourMap map;
    if (!in.Skip(header.idLength) || !map.Read(in, header)) return Fail(error, "TGA: truncated header");
    if (SmallestPixelData(header, std::uint64_t{header.width} * header.height) > in.remaining()) {
      return Fail(error, "TGA: truncated pixel data");
    }
    if (!readers::AllocatePicture(header.width, header.height, out, error)) return false;
    if (!DecodePixels(in, header, map, out, error)) return false;
    if (readers::AllAlphaZero(out)) readers::MakeOpaque(out);  // an alpha channel nobody filled in
    out.hasAlpha = readers::AnyAlphaBelowOpaque(out);
    return true;
  });
}

}  // namespace platform::imaging
