// Device-independent bitmaps: core, info, V4 and V5 headers; palettes; 1- to 32-bit rows;
// RLE4 and RLE8; bit-field masks; and the AND mask of icon images.
#include "platform/imaging/readers/dib.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/imaging/readers/byte_reader.h"
#include "platform/imaging/readers/channel_mask.h"
#include "platform/imaging/readers/picture_builder.h"

namespace platform::imaging::readers {
namespace {

// Turns a device-independent bitmap into a B, G, R, A picture with its top row first. DecodeDib
// has ReadLayout gather the header, row order, masks, palette and pixel position into a DibLayout,
// checking each before the next relies on it. The compression then picks the RLE path or the
// uncompressed path, and both place their rows through RowOrder. Icon images take the uncompressed
// path, where transparency comes from an alpha channel or from the AND mask behind the colour
// rows.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kAlphaMaskHeaderSize = 56;  // the first header that carries an alpha mask
// Header bytes past this length are not looked at.
constexpr std::size_t kLargestHeaderSize = 124;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// The same number as kBiBitfields, so ReadInfoHeader has to look at the header size before it
// treats 3 as a request for masks.
constexpr std::uint32_t kOs2Huffman = 3;  // what 3 and 4 mean under the two OS/2 header sizes
constexpr std::uint32_t kOs2Rle24 = 4;

using Palette = std::array<Bgra, 256>;

// Filled only for 16- and 32-bit pixels. At other depths the masks stay unset, so alpha.present()
// is false and the picture counts as having no alpha channel.
struct PixelMasks {
  ChannelMask red;
  ChannelMask green;
  ChannelMask blue;
  ChannelMask alpha;
};

struct DibHeader {
  std::uint32_t size = 0;
  std::int64_t width = 0;
  // For an icon this counts the colour rows and the mask rows together. It is 64 bits wide so that
  // the height -2147483648 can be negated.
  std::int64_t height = 0;  // number of rows, sign removed
  bool topDown = false;
  unsigned bitCount = 0;
  std::uint32_t compression = kBiRgb;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha, as the header gives them
  std::size_t paletteStart = 0;
  std::size_t paletteEntrySize = 4;
};

// Where the rows of the picture go: file row 0 is the bottom row unless the picture is top-down.
struct RowOrder {
  std::size_t rows = 0;
  bool topDown = false;
  // fileRow must be below rows, or the subtraction wraps. In a bottom-up picture of 3 rows, file
  // row 0 goes to output row 2.
  std::size_t OutputRow(std::size_t fileRow) const { return topDown ? fileRow : rows - 1 - fileRow; }
};

// Rows are padded to a multiple of 4 bytes. At width 10 and 24 bits, (240 + 31) / 32 * 4 gives 32,
// of which RowBytesUsed counts 30.
std::uint64_t RowStride(std::uint64_t width, unsigned bitCount) { return (width * bitCount + 31) / 32 * 4; }
std::uint64_t RowBytesUsed(std::uint64_t width, unsigned bitCount) { return (width * bitCount + 7) / 8; }

// Bytes of `rows` rows; the last row may lack its padding.
std::uint64_t RowsBytes(std::uint64_t width, std::uint64_t rows, unsigned bitCount) {
  // rows must be at least 1, which CheckFormat ensures. Two rows of 10 pixels at 24 bits need 32 +
  // 30 = 62 bytes.
  return RowStride(width, bitCount) * (rows - 1) + RowBytesUsed(width, bitCount);
}

bool ReadCoreHeader(const DibSource& source, DibHeader& header, std::string& error) {
  if (source.size < kCoreHeaderSize) return Fail(error, "truncated bitmap header");
  // These sizes are unsigned 16-bit values, so this header cannot express a top-down picture.
  // Compression and colorsUsed keep their defaults: uncompressed, with a full palette.
  header.width = LoadU16(source.data + 4);
  header.height = LoadU16(source.data + 6);
  header.bitCount = LoadU16(source.data + 10);
  header.paletteStart = kCoreHeaderSize;
  header.paletteEntrySize = 3;
  return true;
}

bool ReadInfoHeader(const DibSource& source, DibHeader& header, std::string& error) {
  if (header.size > source.size) return Fail(error, "truncated bitmap header");
  std::array<std::uint8_t, kLargestHeaderSize> fields{};  // fields a short header lacks read as zero
  // Copies at most 124 bytes. A 16-byte header ends before the compression field, which therefore
  // reads as 0, plain uncompressed pixels.
  std::memcpy(fields.data(), source.data, std::min<std::size_t>(header.size, fields.size()));
  header.width = LoadI32(fields.data() + 4);
  const std::int64_t height = LoadI32(fields.data() + 8);
  header.topDown = height < 0;
  header.height = height < 0 ? -height : height;
  header.bitCount = LoadU16(fields.data() + 14);
  header.compression = LoadU32(fields.data() + 16);
  header.colorsUsed = LoadU32(fields.data() + 32);

  const bool os2Header = header.size == 16 || header.size == 64;
  if (os2Header && (header.compression == kOs2Huffman || header.compression == kOs2Rle24)) {
    return Fail(error, "unsupported bitmap compression");
  }
  // Masks a header does not hold follow it, at the offsets the larger headers give them.
  const std::size_t maskBytes =
      header.compression == kBiBitfields ? 12 : header.compression == kBiAlphaBitfields ? 16 : 0;
  // The masks start at offset 40 whether they follow a 40-byte header or sit inside a larger one,
  // so one read serves both. Three masks need 52 bytes of source.
  if (maskBytes > 0 && kInfoHeaderSize + maskBytes > source.size) return Fail(error, "truncated bitmap masks");
  for (std::size_t i = 0; i < maskBytes / 4; ++i) header.masks[i] = LoadU32(source.data + kInfoHeaderSize + 4 * i);
  // Offset 52 is where a fourth mask would lie (40 + 3 * 4). It is taken from the header unless
  // the loop above has already read it, and whatever the compression says.
  if (header.size >= kAlphaMaskHeaderSize && maskBytes < 16) header.masks[3] = LoadU32(fields.data() + 52);
  header.paletteStart = header.size;
  // With three masks, the palette starts at 52 after a 40-byte header, but at 124 after a 124-byte
  // one, which already contains them.
  if (maskBytes > 0) header.paletteStart = std::max<std::size_t>(header.size, kInfoHeaderSize + maskBytes);
  return true;
}

bool ReadHeader(const DibSource& source, DibHeader& header, std::string& error) {
  if (source.size < 4) return Fail(error, "truncated bitmap header");
  header.size = LoadU32(source.data);
  if (header.size == kCoreHeaderSize) return ReadCoreHeader(source, header, error);
  // Sizes below 16 other than 12 are refused, since such a header would end before its bit count.
  if (header.size >= 16) return ReadInfoHeader(source, header, error);
  return Fail(error, "unsupported bitmap header");
}

bool CheckFormat(const DibHeader& header, bool iconMask, std::string& error) {
  // The unsigned casts in ReadLayout and the rows - 1 in RowsBytes depend on both sides being
  // positive.
  if (header.width <= 0 || header.height <= 0) return Fail(error, "bad bitmap size");
  const unsigned bits = header.bitCount;
  bool supported = false;
  switch (header.compression) {
    case kBiRgb:
      supported = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
      break;
    case kBiRle8:
      supported = bits == 8 && !iconMask;
      // RLE is refused for icons because the RLE path never applies an AND mask.
      break;
    case kBiRle4:
      supported = bits == 4 && !iconMask;
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      supported = bits == 16 || bits == 32;
      break;
    default:
      break;
  }
  if (!supported) return Fail(error, "unsupported bitmap compression or bit depth");
  // An icon's height covers colour rows plus mask rows, so anything below 2 would leave no picture
  // row after halving.
  if (iconMask && (header.topDown || header.height < 2)) return Fail(error, "bad icon bitmap height");
  return true;
}

bool SetUpMasks(const DibHeader& header, bool iconMask, PixelMasks& masks, std::string& error) {
  std::uint32_t red = 0x00FF0000;
  std::uint32_t green = 0x0000FF00;
  std::uint32_t blue = 0x000000FF;
  // Zero when the header gives no alpha mask; Extract then returns the opaque value its caller
  // passes in.
  std::uint32_t alpha = header.masks[3];
  if (header.compression == kBiBitfields || header.compression == kBiAlphaBitfields) {
    red = header.masks[0];
    green = header.masks[1];
    blue = header.masks[2];
  } else if (header.bitCount == 16) {
    // Five bits per channel by default. Extract scales them to 8 bits with rounding: 31 becomes
    // 255, and 16 becomes (16 * 255 + 15) / 31 = 132.
    red = 0x7C00;
    green = 0x03E0;
    blue = 0x001F;
  } else if (iconMask) {
    alpha = 0xFF000000;  // 32-bit icons carry alpha in the fourth byte
  }
  // Set refuses a mask whose bits are not contiguous. 0xF0F0 shifts down to 0xF0F, and 0xF0F &
  // 0xF10 is not zero.
  if (!masks.red.Set(red) || !masks.green.Set(green) || !masks.blue.Set(blue) || !masks.alpha.Set(alpha)) {
    return Fail(error, "bitmap mask with gaps");
  }
  return true;
}

std::size_t DeclaredPaletteEntries(const DibHeader& header) {
  if (header.bitCount <= 8) {
    const std::size_t full = std::size_t{1} << header.bitCount;
    // Zero means a full palette, and a larger count is cut to what the depth can index: 300
    // colours at 4 bits become 16.
    return header.colorsUsed == 0 ? full : std::min<std::size_t>(header.colorsUsed, full);
  }
  // Deeper pixels never look colours up. The count only tells ReadLayout how many bytes to step
  // over when no pixel offset is given.
  return std::min<std::size_t>(header.colorsUsed, 256);
}

// Reads the entries that lie between the palette's start and `limit`; the rest stay black.
void ReadPalette(const DibSource& source, const DibHeader& header, std::size_t entries, std::size_t limit,
                 Palette& palette) {
  limit = std::min(limit, source.size);
  // Also keeps the subtraction below from wrapping.
  if (limit <= header.paletteStart) return;
  // Only whole entries count: with the palette at 40, a limit of 70 and 4-byte entries, 30 / 4
  // gives 7.
  const std::size_t available = (limit - header.paletteStart) / header.paletteEntrySize;
  const std::size_t count = std::min(entries, available);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = source.data + header.paletteStart + i * header.paletteEntrySize;
    // A fourth byte in the entry is ignored, so palette colours are opaque.
    palette[i] = Bgra{entry[0], entry[1], entry[2], 255};
  }
}

void ConvertIndexedRow(const std::uint8_t* src, unsigned bitCount, std::size_t width, const Palette& palette,
                       std::uint8_t* dst) {
  for (std::size_t x = 0; x < width; ++x, dst += 4) {
    unsigned index;
    if (bitCount == 8) {
      // The palette has 256 entries, so no byte can index past it, even when the file declares
      // fewer colours.
      index = src[x];
    } else if (bitCount == 4) {
      // The left pixel of each pair is in the high four bits.
      index = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
    } else {
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by 5.
      index = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    StorePixel(dst, palette[index]);
  }
}

void ConvertBgrRow(const std::uint8_t* src, std::size_t width, std::uint8_t* dst) {
  for (std::size_t x = 0; x < width; ++x, src += 3, dst += 4) StorePixel(dst, Bgra{src[0], src[1], src[2], 255});
}

void ConvertMaskedRow(const std::uint8_t* src, unsigned bitCount, std::size_t width, const PixelMasks& masks,
                      std::uint8_t* dst) {
  const std::size_t bytesPerPixel = bitCount / 8;
  for (std::size_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
    const std::uint32_t pixel = bitCount == 16 ? LoadU16(src) : LoadU32(src);
    // A missing colour mask reads as 0 and a missing alpha mask as 255.
    StorePixel(dst, Bgra{masks.blue.Extract(pixel, 0), masks.green.Extract(pixel, 0), masks.red.Extract(pixel, 0),
                         masks.alpha.Extract(pixel, 255)});
  }
}

void DecodeRows(const std::uint8_t* pixels, const DibHeader& header, const RowOrder& order,
                const PixelMasks& masks, const Palette& palette, DecodedImage& out) {
  const std::size_t width = static_cast<std::size_t>(out.width);
  const std::size_t stride = static_cast<std::size_t>(RowStride(width, header.bitCount));
  for (std::size_t fileRow = 0; fileRow < order.rows; ++fileRow) {
    // Does no bounds check of its own: DecodeUncompressedPicture has already compared RowsBytes
    // with the data, and the padding after the last row is never read.
    const std::uint8_t* src = pixels + fileRow * stride;
    std::uint8_t* dst = PictureRow(out, order.OutputRow(fileRow));
    if (header.bitCount <= 8) {
      ConvertIndexedRow(src, header.bitCount, width, palette, dst);
    } else if (header.bitCount == 24) {
      ConvertBgrRow(src, width, dst);
    } else {
      ConvertMaskedRow(src, header.bitCount, width, masks, dst);
    }
  }
}

// RLE4 and RLE8: runs, absolute runs and the end-of-line, end-of-bitmap and delta escapes.
// Whatever lands outside the picture is dropped; pixels the stream skips stay black.
bool DecodeRle(const std::uint8_t* data, std::size_t size, unsigned bitCount, const RowOrder& order,
               const Palette& palette, DecodedImage& out, std::string& error) {
  ByteReader in(data, size);
  const std::size_t width = static_cast<std::size_t>(out.width);
  std::size_t x = 0;
  std::size_t y = 0;
  // Needs y below order.rows. The loop tests that before each command, and y changes only as a
  // command's last act.
  auto put = [&](unsigned index) {
    if (x < width) StorePixel(PictureRow(out, order.OutputRow(y)) + x * 4, palette[index]);
    ++x;
  };
  auto nibbleOrByte = [bitCount](const std::uint8_t* bytes, std::size_t i) -> unsigned {
    if (bitCount == 8) return bytes[i];
    return (i & 1) ? bytes[i / 2] & 0x0F : bytes[i / 2] >> 4;
  };
  // Reaching the last row's end is enough to finish; an end-of-bitmap code is not required.
  while (y < order.rows) {
    std::uint8_t count = 0;
    std::uint8_t value = 0;
    if (!in.U8(count) || !in.U8(value)) return Fail(error, "truncated bitmap RLE data");
    if (count > 0) {
      // A run is clipped at the right edge and does not continue on the next row.
      for (std::size_t i = 0; i < count && x < width; ++i) {
        // At 4 bits the two halves of the value alternate: count 5 with value 0x3A gives 3, A, 3,
        // A, 3.
        put(bitCount == 8 ? value : (i & 1) ? value & 0x0F : value >> 4);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // delta
      std::uint8_t dx = 0;
      std::uint8_t dy = 0;
      if (!in.U8(dx) || !in.U8(dy)) return Fail(error, "truncated bitmap RLE data");
      x += dx;
      // May move y past the last row; the loop then ends and the picture counts as decoded.
      y += dy;
    } else {  // absolute run, padded to a 16-bit boundary
      // value is at least 3 here. Five 4-bit pixels take (5 + 1) / 2 = 3 bytes, followed by one
      // padding byte.
      const std::size_t bytes = bitCount == 8 ? value : (value + 1u) / 2;
      const std::uint8_t* literal = nullptr;
      // The whole run is consumed before any clipping, so the next command is read from the right
      // place even when pixels are dropped.
      if (!in.Bytes(bytes, literal)) return Fail(error, "truncated bitmap RLE data");
      // Padding missing at the very end of the data is not an error.
      if ((bytes & 1) && in.remaining() > 0) in.Skip(1);
      for (std::size_t i = 0; i < value && x < width; ++i) put(nibbleOrByte(literal, i));
    }
  }
  return true;
}

// Applies an icon's AND mask: a set bit makes the pixel transparent.
void ApplyIconMask(const std::uint8_t* mask, const RowOrder& order, DecodedImage& out) {
  const std::size_t width = static_cast<std::size_t>(out.width);
  // Mask rows have their own 4-byte padding: a 48-pixel row uses 6 bytes and occupies 8.
  const std::size_t stride = static_cast<std::size_t>(RowStride(width, 1));
  for (std::size_t fileRow = 0; fileRow < order.rows; ++fileRow) {
    const std::uint8_t* bits = mask + fileRow * stride;
    std::uint8_t* dst = PictureRow(out, order.OutputRow(fileRow));
    for (std::size_t x = 0; x < width; ++x) {
      // Only the alpha byte is cleared; the colour stays, and a clear bit leaves the pixel as it
      // was.
      if ((bits[x >> 3] >> (7 - (x & 7))) & 1) dst[x * 4 + 3] = 0;
    }
  }
}

// Everything the pixels need once header, masks and palette are read.
struct DibLayout {
  DibHeader header;
  RowOrder order;
  PixelMasks masks;
  Palette palette;
  // Points into the source's bytes, which must outlive the layout.
  const std::uint8_t* pixels = nullptr;
  std::size_t pixelBytes = 0;
  bool iconMask = false;
};

bool ReadLayout(const DibSource& source, DibLayout& layout, std::string& error) {
  DibHeader& header = layout.header;
  if (!ReadHeader(source, header, error) || !CheckFormat(header, source.iconMask, error)) return false;
  layout.iconMask = source.iconMask;
  // Half of an icon's height is picture: 64 gives 32 rows. CheckFormat has to run first, so that
  // the half is at least 1.
  layout.order = RowOrder{static_cast<std::size_t>(source.iconMask ? header.height / 2 : header.height),
                          header.topDown};
  if (!AcceptableSize(static_cast<std::uint64_t>(header.width), layout.order.rows)) {
    return Fail(error, "picture size out of range");
  }
  if (header.bitCount >= 16 && header.bitCount != 24 && !SetUpMasks(header, source.iconMask, layout.masks, error)) {
    return false;
  }
  const std::size_t paletteEntries = DeclaredPaletteEntries(header);
  if (header.bitCount <= 8) {
    // An offset at or before the palette's start cannot bound the palette, so entries are then
    // read up to the end of the source.
    const bool offsetAfterPalette = source.pixelOffset && *source.pixelOffset > header.paletteStart;
    ReadPalette(source, header, paletteEntries, offsetAfterPalette ? *source.pixelOffset : source.size,
                layout.palette);
  }
  const std::size_t pixelOffset =
      source.pixelOffset.value_or(header.paletteStart + paletteEntries * header.paletteEntrySize);
  // An offset equal to the size passes with zero pixel bytes; both decoders then report truncated
  // data.
  if (pixelOffset > source.size) return Fail(error, "bitmap pixels outside the file");
  layout.pixels = source.data + pixelOffset;
  layout.pixelBytes = source.size - pixelOffset;
  return true;
}

bool DecodeRlePicture(const DibLayout& layout, DecodedImage& out, std::string& error) {
  // The stream may end the picture at once, so its length bounds nothing.
  if (!AllocatePicture(static_cast<std::uint64_t>(layout.header.width), layout.order.rows, out, error)) return false;
  return DecodeRle(layout.pixels, layout.pixelBytes, layout.header.bitCount, layout.order, layout.palette, out,
                   error);
}

bool DecodeUncompressedPicture(const DibLayout& layout, DecodedImage& out, std::string& error) {
  const std::uint64_t width = static_cast<std::uint64_t>(layout.header.width);
  const std::size_t rows = layout.order.rows;
  // Counts the last colour row with its padding, because the AND mask starts after it. A 32 by 32
  // icon at 4 bits has 512 colour bytes, then 128 mask bytes.
  const std::uint64_t colourBytes = RowStride(width, layout.header.bitCount) * rows;
  const bool maskPresent = layout.iconMask && colourBytes + RowsBytes(width, rows, 1) <= layout.pixelBytes;
  const bool alphaChannel = layout.masks.alpha.present();
  // Checked before AllocatePicture, so a short file claiming a large size costs no picture memory.
  if (RowsBytes(width, rows, layout.header.bitCount) > layout.pixelBytes) {
    return Fail(error, "truncated bitmap pixels");
  }
  // An icon may lack its AND mask only if it has an alpha channel.
  if (layout.iconMask && !alphaChannel && !maskPresent) return Fail(error, "truncated icon mask");

  if (!AllocatePicture(width, rows, out, error)) return false;
  DecodeRows(layout.pixels, layout.header, layout.order, layout.masks, layout.palette, out);
  bool alphaUsed = alphaChannel;
  // Taken literally, such a channel would make the whole picture invisible. It is made opaque
  // instead, and for an icon the AND mask then decides.
  if (alphaChannel && AllAlphaZero(out)) {  // an alpha channel nobody filled in
    MakeOpaque(out);
    alphaUsed = false;
  }
  // An alpha channel in use takes precedence, and the AND mask is ignored.
  if (layout.iconMask && !alphaUsed && maskPresent) ApplyIconMask(layout.pixels + colourBytes, layout.order, out);
  return true;
}

}  // namespace

bool DecodeDib(const DibSource& source, DecodedImage& out, std::string& error) {
  DibLayout layout;
  if (!ReadLayout(source, layout, error)) return false;
  const std::uint32_t compression = layout.header.compression;
  // CheckFormat has refused other compressions, so the second path only sees plain and bit-field
  // pixels.
  const bool decoded = compression == kBiRle8 || compression == kBiRle4 ? DecodeRlePicture(layout, out, error)
                                                                          : DecodeUncompressedPicture(layout, out, error);
  if (!decoded) return false;
  // Taken from the finished pixels rather than the header, so it must come after the AND mask and
  // MakeOpaque have had their effect.
  out.hasAlpha = AnyAlphaBelowOpaque(out);
  return true;
}

}  // namespace platform::imaging::readers
