// ICO files: a directory of images, each a bitmap with an AND mask or a PNG stream.
// The largest image is decoded.
#include <algorithm>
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

using readers::ByteReader;
using readers::Fail;

// Decodes one image out of an icon or cursor file held in memory. The directory is scanned entry
// by entry for the best image, whose bytes are then cut out of the input and handed to the PNG or
// the bitmap decoder, depending on how they begin. Directory sizes only rank the entries: the
// chosen decoder gets the bytes alone, or for a bitmap the bytes and the mask flag. One reader
// moves through header and entries, so both have to be read in file order.
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct IconEntry {
  unsigned width = 0;   // a stored 0 means 256
  unsigned height = 0;
  unsigned bitCount = 0;
  std::uint32_t bytes = 0;
  std::uint32_t offset = 0;

  // Area decides first and bit count only breaks ties, so 48 x 48 at 8 bits beats 32 x 32 at 32
  // bits.
  bool BetterThan(const IconEntry& other) const {
    const unsigned area = width * height;
    const unsigned otherArea = other.width * other.height;
    if (area != otherArea) return area > otherArea;
    return bitCount > other.bitCount;
  }
};

bool ReadEntry(ByteReader& in, IconEntry& entry) {
  std::uint8_t width = 0;
  std::uint8_t height = 0;
  std::uint8_t colourCount = 0;
  std::uint8_t reserved = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  if (!in.U8(width) || !in.U8(height) || !in.U8(colourCount) || !in.U8(reserved) || !in.U16(planes) ||
      !in.U16(bitCount) || !in.U32(entry.bytes) || !in.U32(entry.offset)) {
    return false;
  }
  entry.width = width == 0 ? 256 : width;
  entry.height = height == 0 ? 256 : height;
  entry.bitCount = bitCount;
  return true;
}

bool FindLargestImage(ByteReader& in, IconEntry& largest, std::string& error) {
  std::uint16_t reserved = 0;
  std::uint16_t type = 0;
  std::uint16_t count = 0;
  if (!in.U16(reserved) || !in.U16(type) || !in.U16(count)) return Fail(error, "ICO: truncated header");
  if (reserved != 0 || (type != kIconType && type != kCursorType)) return Fail(error, "ICO: not an icon file");
  if (count == 0) return Fail(error, "ICO: no images");
  // Checking the whole directory here is what lets the loop ignore ReadEntry's result: three
  // entries need 48 bytes, and each call uses 16.
  if (in.remaining() < std::size_t{count} * kDirectoryEntrySize) return Fail(error, "ICO: truncated directory");
  for (unsigned i = 0; i < count; ++i) {
    IconEntry entry;
    ReadEntry(in, entry);
    if (i == 0 || entry.BetterThan(largest)) largest = entry;
  }
  return true;
}

bool IsPng(const std::uint8_t* data, std::size_t size) {
  // The size test comes first, so a short image isn't read past its end.
  return size >= sizeof kPngSignature && std::equal(kPngSignature, kPngSignature + sizeof kPngSignature, data);
}

}  // namespace

bool DecodeIco(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;  // unless the caller's is open
  return readers::GuardedDecode(out, error, [&] {
    ByteReader in(data, size);
    IconEntry entry;
    if (!FindLargestImage(in, entry, error)) return false;
    // Keeps the pointer inside the input and the subtraction below at one or more.
    if (entry.offset >= size) return Fail(error, "ICO: image outside the file");
    const std::uint8_t* image = data + entry.offset;
    // A stored length past the end is cut rather than refused: with 1000 bytes, offset 900 and
    // length 200, the decoder gets 100.
    const std::size_t imageSize = std::min<std::size_t>(entry.bytes, size - entry.offset);
    if (IsPng(image, imageSize)) {
      if (DecodePng(image, imageSize, out, error)) return true;
      error = "ICO: " + error;
      return false;
    }
    readers::DibSource source;
    source.data = image;
    source.size = imageSize;
    source.iconMask = true;
    if (readers::DecodeDib(source, out, error)) return true;
    error = "ICO: " + error;
    return false;
  });
}

}  // namespace platform::imaging
