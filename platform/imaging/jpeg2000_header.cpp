/*
 * Works out the picture size, component count and tile grid of a JPEG 2000 file from its
 * big-endian header fields, decoding no samples. ReadJpeg2000Header picks the path: data that
 * opens with the JP2 signature goes through FindCodestreamBox, other data is taken as a bare
 * codestream, and both end in ReadSiz. Nothing is copied; the codestream pointer points into the
 * caller's buffer.
 */
#include "platform/imaging/jpeg2000_header.h"

#include <cstring>

namespace platform::imaging {
namespace {

constexpr std::uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
constexpr std::uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr std::size_t kSizFixedBytes = 38;  // Lsiz .. Csiz

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
std::uint64_t Be64(const std::uint8_t* p) { return (static_cast<std::uint64_t>(Be32(p)) << 32) | Be32(p + 4); }

bool ReadSiz(const std::uint8_t* data, std::size_t size, Jpeg2000Header& header) {
  if (size < 4 + kSizFixedBytes || std::memcmp(data, kCodestreamStart, 4) != 0) return false;
  const std::uint8_t* siz = data + 4;
  const std::uint16_t length = Be16(siz);
  const std::uint32_t xEnd = Be32(siz + 4), yEnd = Be32(siz + 8);
  const std::uint32_t xOrigin = Be32(siz + 12), yOrigin = Be32(siz + 16);
  const std::uint32_t tileWidth = Be32(siz + 20), tileHeight = Be32(siz + 24);
  const std::uint32_t tileXOrigin = Be32(siz + 28), tileYOrigin = Be32(siz + 32);
  const std::uint16_t components = Be16(siz + 36);
  // With the next check, this keeps the unsigned subtractions below from wrapping and the divisors
  // from being zero.
  if (xEnd <= xOrigin || yEnd <= yOrigin || tileWidth == 0 || tileHeight == 0 || components == 0) return false;
  if (tileXOrigin > xOrigin || tileYOrigin > yOrigin) return false;
  // The length counts itself but not the two markers: 3 components give 38 + 9 = 47, so 51 bytes
  // must be present.
  if (length != kSizFixedBytes + 3u * components || size < 4u + length) return false;
  header.width = xEnd - xOrigin;
  header.height = yEnd - yOrigin;
  header.components = components;
  // Rounded up, in 64 bits so the sum cannot wrap: 1000 columns in tiles of 256 give 1255 / 256 =
  // 4.
  const std::uint64_t across = (static_cast<std::uint64_t>(xEnd - tileXOrigin) + tileWidth - 1) / tileWidth;
  const std::uint64_t down = (static_cast<std::uint64_t>(yEnd - tileYOrigin) + tileHeight - 1) / tileHeight;
  header.tiles = across * down;
  header.tileWidth = tileWidth;
  header.tileHeight = tileHeight;
  return true;
}

// Finds the contiguous codestream box among the top-level boxes.
bool FindCodestreamBox(const std::uint8_t* data, std::size_t size, const std::uint8_t*& codestream,
                       std::size_t& codestreamSize) {
  std::size_t offset = 0;
  while (size - offset >= 8) {
    const std::uint8_t* box = data + offset;
    std::uint64_t length = Be32(box);
    std::size_t headerBytes = 8;
    // A length of 1 means the real one follows in 8 bytes; 0 means the box runs to the end of the
    // data.
    if (length == 1) {
      if (size - offset < 16) return false;
      length = Be64(box + 8);
      headerBytes = 16;
    } else if (length == 0) {
      length = size - offset;
    }
    // Each step therefore advances by at least 8 bytes and offset never passes size, so size -
    // offset cannot wrap.
    if (length < headerBytes || length > size - offset) return false;
    if (std::memcmp(box + 4, "jp2c", 4) == 0) {
      codestream = box + headerBytes;
      codestreamSize = static_cast<std::size_t>(length) - headerBytes;
      return true;
    }
    offset += static_cast<std::size_t>(length);
  }
  return false;
}

}  // namespace

bool ReadJpeg2000Header(const std::uint8_t* data, std::size_t size, Jpeg2000Header& header) {
  if (!data) return false;
  if (size >= sizeof kJp2Signature && std::memcmp(data, kJp2Signature, sizeof kJp2Signature) == 0) {
    const std::uint8_t* codestream = nullptr;
    std::size_t codestreamSize = 0;
    if (!FindCodestreamBox(data, size, codestream, codestreamSize)) return false;
    // Set before ReadSiz runs, so container may change even when the result is false; the other
    // fields change only on success.
    header.container = Jpeg2000Container::Boxes;
    return ReadSiz(codestream, codestreamSize, header);
  }
  header.container = Jpeg2000Container::Codestream;
  return ReadSiz(data, size, header);
}

}  // namespace platform::imaging
