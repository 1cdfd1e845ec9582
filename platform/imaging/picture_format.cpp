/*
 * Recognises a picture's format from its bytes and maps formats to their decoders and names.
 * Detection works on a PictureSignature: the first bytes, the last bytes and the size of the whole
 * file, so a caller need not hold the file in memory; the overload for a buffer builds one and
 * forwards it. Tests run in a fixed order and the first match wins, with distinctive signatures
 * ahead of formats that must be judged by the consistency of their header fields. DecoderFor and
 * PictureFormatName both look in one table, kFormats, which also lists formats that are recognised
 * but not decoded.
 */
#include "platform/imaging/picture_format.h"

#include <cstring>

#include "platform/imaging/iso_media.h"

namespace platform::imaging {
namespace {

bool StartsWith(const std::uint8_t* data, std::size_t size, const void* signature, std::size_t length) {
  // The length is compared first, so memcmp never reads past a short head.
  return size >= length && std::memcmp(data, signature, length) == 0;
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool LooksLikePcx(const std::uint8_t* data, std::size_t headSize, std::uint64_t size) {
  // 128 bytes is the length of a PCX header. It is held against the file's size, while headSize
  // guards the four bytes actually read.
  if (size < 128 || headSize < 4 || data[0] != 0x0A) return false;
  const std::uint8_t version = data[1], encoding = data[2], bitsPerPlane = data[3];
  const bool knownVersion = version == 0 || version == 2 || version == 3 || version == 4 || version == 5;
  const bool knownDepth = bitsPerPlane == 1 || bitsPerPlane == 2 || bitsPerPlane == 4 || bitsPerPlane == 8;
  // A single leading 0x0A proves little, so version, encoding and depth must all be plausible too.
  return knownVersion && encoding <= 1 && knownDepth;
}

bool HasTargaFooter(const std::uint8_t* tail, std::size_t tailSize, std::uint64_t size) {
  static constexpr char kFooter[] = "TRUEVISION-XFILE.";  // with its terminating zero: 18 bytes
  // 18 bytes of header and 26 of footer make 44 the smallest file that can hold both. The text
  // with its zero ends the footer, so it is compared with the last 18 bytes of the tail.
  return size >= 18 + 26 && tailSize >= sizeof kFooter &&
         std::memcmp(tail + tailSize - sizeof kFooter, kFooter, sizeof kFooter) == 0;
}

// A Targa header that is consistent in every field, with room for the pixels it promises
// (compressed pictures: at least one byte).
bool LooksLikeTga(const std::uint8_t* data, std::size_t headSize, std::uint64_t size) {
  // Targa has no signature at its start, so the format is inferred from fields that must agree
  // with one another. The fields read below lie within these 18 bytes.
  if (size < 18 || headSize < 18) return false;
  const unsigned idLength = data[0], mapType = data[1], imageType = data[2];
  const unsigned mapLength = Le16(data + 5), mapEntryBits = data[7];
  const unsigned width = Le16(data + 12), height = Le16(data + 14), depth = data[16], descriptor = data[17];
  const bool mapped = imageType == 1 || imageType == 9;
  const bool trueColour = imageType == 2 || imageType == 10;
  const bool grey = imageType == 3 || imageType == 11;
  if (!mapped && !trueColour && !grey) return false;
  // A colour-mapped picture must have a map, but other types may carry one as well, and then it is
  // checked just the same. The top two descriptor bits must be clear.
  if (mapType > 1 || (mapped && mapType != 1) || width == 0 || height == 0 || (descriptor & 0xC0) != 0) return false;
  if (mapType == 1 && (mapLength == 0 || (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 &&
                                          mapEntryBits != 32))) {
    return false;
  }
  if (mapped && depth != 8 && depth != 16) return false;
  if (trueColour && depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
  if (grey && depth != 8 && depth != 16) return false;
  // Entry bits round up to whole bytes, so 15-bit entries take two. The map's bytes count even
  // when the pixels do not use it.
  const std::uint64_t mapBytes = mapType ? static_cast<std::uint64_t>(mapLength) * ((mapEntryBits + 7) / 8) : 0;
  const std::uint64_t headerBytes = 18 + idLength + mapBytes;
  // Types 9 to 11 are the run-length forms of 1 to 3; other values have been turned away above.
  const bool compressed = imageType >= 9;
  // The product is taken in 64 bits because two 16-bit sides and four bytes a pixel can exceed 32.
  // The length of compressed data cannot be told from the header.
  const std::uint64_t pixelBytes = compressed ? 1 : static_cast<std::uint64_t>(width) * height * ((depth + 7) / 8);
  // A 100 x 50 picture of 8-bit indexes with 256 map entries of 24 bits and no ID needs 18 + 768 +
  // 5000 = 5786 bytes. More is accepted, since data may follow the pixels.
  return size >= headerBytes + pixelBytes;
}

// A multi-byte integer of WBMP (7 bits a byte, high bit set on all but the last).
bool ReadWbmpNumber(const std::uint8_t* data, std::size_t headSize, std::size_t& offset, std::uint32_t& value) {
  value = 0;
  // Four bytes carry 28 bits, so the value cannot overflow. The bytes 0x81 0x00 give 128. A number
  // still unfinished after four bytes, or at the end of the head, is refused.
  for (int i = 0; i < 4 && offset < headSize; ++i) {
    const std::uint8_t byte = data[offset++];
    value = (value << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Type 0, no extension headers, and exactly the bytes that width x height one-bit rows need.
bool LooksLikeWbmp(const std::uint8_t* data, std::size_t headSize, std::uint64_t size) {
  if (size < 4 || headSize < 4 || data[0] != 0 || data[1] != 0) return false;
  std::size_t offset = 2;
  std::uint32_t width = 0, height = 0;
  // `offset` moves on with each number, so the height is read from where the width ended, and
  // afterwards it marks the start of the pixels.
  if (!ReadWbmpNumber(data, headSize, offset, width) || !ReadWbmpNumber(data, headSize, offset, height)) return false;
  if (width == 0 || height == 0) return false;
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 7) / 8;
  // Two leading zeros are weak evidence, hence an exact match. For 20 x 10 a row takes 3 bytes, so
  // with a four-byte header the file must be 34 bytes long.
  return size - offset == rowBytes * height;
}

}  // namespace

PictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size) {
  if (!data) return PictureFormat::Unknown;
  // For data shorter than the tail length, the tail is the whole buffer, which keeps the pointer
  // below from starting before it.
  const std::size_t tailSize = size < kSignatureTailBytes ? size : kSignatureTailBytes;
  return DetectPictureFormat(PictureSignature{data, size, size, data + size - tailSize, tailSize});
}

PictureFormat DetectPictureFormat(const PictureSignature& signature) {
  // Signature tests are bounded by headSize, the bytes at hand; the tests that compare lengths use
  // signature.size, the whole file.
  const std::uint8_t* data = signature.head;
  const std::size_t size = signature.headSize;
  if (!data) return PictureFormat::Unknown;
  static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kMng[] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kJng[] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kJbig2[] = {0x97, 'J', 'B', '2', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kTiffLittle[] = {'I', 'I', 42, 0};
  static constexpr std::uint8_t kTiffBig[] = {'M', 'M', 0, 42};
  // BigTIFF differs from classic TIFF in its version number, 43 instead of 42; both are reported
  // as Tiff.
  static constexpr std::uint8_t kBigTiffLittle[] = {'I', 'I', 43, 0};
  static constexpr std::uint8_t kBigTiffBig[] = {'M', 'M', 0, 43};
  static constexpr std::uint8_t kIco[] = {0, 0, 1, 0};
  static constexpr std::uint8_t kJp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  // A bare JPEG 2000 codestream, without the JP2 container that the signature above opens.
  static constexpr std::uint8_t kJ2k[] = {0xFF, 0x4F, 0xFF, 0x51};

  if (StartsWith(data, size, kJpeg, sizeof kJpeg)) return PictureFormat::Jpeg;
  if (StartsWith(data, size, kPng, sizeof kPng)) return PictureFormat::Png;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return PictureFormat::Gif;
  if (StartsWith(data, size, kTiffLittle, 4) || StartsWith(data, size, kTiffBig, 4) ||
      StartsWith(data, size, kBigTiffLittle, 4) || StartsWith(data, size, kBigTiffBig, 4)) {
    return PictureFormat::Tiff;
  }
  if (StartsWith(data, size, kJp2, sizeof kJp2) || StartsWith(data, size, kJ2k, sizeof kJ2k)) {
    return PictureFormat::Jpeg2000;
  }
  // JNG shares the result Mng, and so also its name and its lack of a decoder.
  if (StartsWith(data, size, kMng, sizeof kMng) || StartsWith(data, size, kJng, sizeof kJng)) return PictureFormat::Mng;
  if (StartsWith(data, size, kJbig2, sizeof kJbig2)) return PictureFormat::Jbig;
  if (LooksLikeWebp(data, size)) return PictureFormat::Webp;
  switch (IsoMediaKind(data, size)) {
    case IsoMedia::Avif: return PictureFormat::Avif;
    case IsoMedia::Heif: return PictureFormat::Heif;
    case IsoMedia::None: break;
  }
  if (LooksLikeJxl(data, size)) return PictureFormat::Jxl;
  // Two letters match easily by chance, so this comes after the longer signatures.
  if (StartsWith(data, size, "BM", 2)) return PictureFormat::Bmp;
  if (StartsWith(data, size, kIco, sizeof kIco)) return PictureFormat::Ico;
  if (LooksLikeWmf(data, size)) return PictureFormat::Wmf;
  if (LooksLikePcx(data, size, signature.size)) return PictureFormat::Pcx;
  // The footer is enough by itself, even if the header fails the consistency test; files without
  // one depend on the header.
  if (HasTargaFooter(signature.tail, signature.tailSize, signature.size) || LooksLikeTga(data, size, signature.size)) {
    return PictureFormat::Tga;
  }
  // Last of the binary formats, as it has the least to go by: two zero bytes and a matching
  // length.
  if (LooksLikeWbmp(data, size, signature.size)) return PictureFormat::Wbmp;
  // Text last: a picture format's bytes are never mistaken for it.
  if (LooksLikeSvg(data, size)) return PictureFormat::Svg;
  return PictureFormat::Unknown;
}

namespace {

// One row of the table that ties a format to its name and decoder.
struct FormatEntry {
  PictureFormat format;
  const char* name;
  DecodeFunction decoder;  // null: recognised, not decoded
};

// A format without a row here is named "unknown" and has no decoder, even if detection returns it.
// MNG and JBIG have rows so that messages can name them.
constexpr FormatEntry kFormats[] = {
    {PictureFormat::Bmp, "BMP", DecodeBmp},
    {PictureFormat::Gif, "GIF", DecodeGif},
    {PictureFormat::Jpeg, "JPEG", DecodeJpeg},
    {PictureFormat::Png, "PNG", DecodePng},
    {PictureFormat::Ico, "ICO", DecodeIco},
    {PictureFormat::Tiff, "TIFF", DecodeTiff},
    {PictureFormat::Tga, "TGA", DecodeTga},
    {PictureFormat::Pcx, "PCX", DecodePcx},
    {PictureFormat::Wbmp, "WBMP", DecodeWbmp},
    {PictureFormat::Jpeg2000, "JPEG 2000", DecodeJpeg2000},
    {PictureFormat::Wmf, "WMF", DecodeWmf},
    {PictureFormat::Webp, "WebP", DecodeWebp},
    {PictureFormat::Avif, "AVIF", DecodeAvif},
    {PictureFormat::Heif, "HEIF", DecodeHeif},
    {PictureFormat::Jxl, "JPEG XL", DecodeJxl},
    {PictureFormat::Svg, "SVG", DecodeSvg},
    {PictureFormat::Mng, "MNG", nullptr},
    {PictureFormat::Jbig, "JBIG", nullptr},
};

const FormatEntry* EntryOf(PictureFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return &entry;
  }
  // Reached for Unknown, which has no row; both callers test for null.
  return nullptr;
}

}  // namespace

DecodeFunction DecoderFor(PictureFormat format) {
  const FormatEntry* entry = EntryOf(format);
  // Null can mean either that the format has no row or that its row has no decoder, so callers
  // must test the result before calling it.
  return entry ? entry->decoder : nullptr;
}

const char* PictureFormatName(PictureFormat format) {
  const FormatEntry* entry = EntryOf(format);
  // The text is a string literal in either case: it is never null, and the caller must not free
  // it.
  return entry ? entry->name : "unknown";
}

}  // namespace platform::imaging
