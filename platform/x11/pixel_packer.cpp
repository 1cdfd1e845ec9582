/*
 * Converts rows of 0x00RRGGBB pixels to a visual's pixel format and back. FromMasks turns the
 * channel masks into shifts and widths, and Supported tells whether the result is a layout the
 * rows can be packed in. PixelPacker picks its path once, at construction, from its layout;
 * PackRow follows that path, while UnpackRow goes through LoadBytes and Unpack whatever the path.
 */
#include "platform/x11/pixel_packer.h"

#include <bit>
#include <cstring>

namespace platform::x11 {
namespace {

ChannelPlace PlaceOf(unsigned long mask) {
  // A zero mask has no lowest bit, and shifting by the type's full width is undefined, so it
  // becomes a channel of zero bits, which Supported rejects.
  if (mask == 0) return ChannelPlace{};
  const int shift = std::countr_zero(mask);
  // The width is a count of set bits, so the mask must be one unbroken run: 0xF800 gives shift 11
  // and 5 bits.
  return ChannelPlace{shift, std::popcount(mask >> shift)};
}

bool SameEndianAsHost(bool mostSignificantFirst) {
  return mostSignificantFirst == (std::endian::native == std::endian::big);
}

std::uint32_t PackChannel(std::uint32_t value8, const ChannelPlace& place) {
  if (place.bits <= 0) return 0;
  // Narrow channels keep the top bits (0xFF becomes 0x1F in five); wider ones get zeros below
  // (0xFF becomes 0x3FC in ten).
  const std::uint32_t narrowed = place.bits >= 8 ? value8 << (place.bits - 8) : value8 >> (8 - place.bits);
  return narrowed << place.shift;
}

std::uint32_t UnpackChannel(std::uint32_t pixel, const ChannelPlace& place) {
  if (place.bits <= 0) return 0;
  const std::uint32_t value = (pixel >> place.shift) & ((1u << place.bits) - 1);
  if (place.bits >= 8) return value >> (place.bits - 8);
  // Repeat the channel's bits to fill eight: 0x1F of five bits becomes 0xFF.
  std::uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += place.bits) wide = (wide << place.bits) | value;
  // Five bits take two rounds, so total is 10 and the top eight are kept: 0x10 repeats to 0x210,
  // and shifting right by 2 gives 0x84.
  const int total = ((8 + place.bits - 1) / place.bits) * place.bits;
  return (wide >> (total - 8)) & 0xFF;
}

void StoreBytes(std::uint32_t value, std::uint8_t* out, int bytes, bool mostSignificantFirst) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = mostSignificantFirst ? 8 * (bytes - 1 - i) : 8 * i;
    out[i] = static_cast<std::uint8_t>(value >> shift);
  }
}

std::uint32_t LoadBytes(const std::uint8_t* in, int bytes, bool mostSignificantFirst) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    const int shift = mostSignificantFirst ? 8 * (bytes - 1 - i) : 8 * i;
    value |= static_cast<std::uint32_t>(in[i]) << shift;
  }
  return value;
}

}  // namespace

PixelLayout PixelLayout::FromMasks(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                                   int bitsPerPixel, bool mostSignificantFirst) {
  PixelLayout layout;
  layout.red = PlaceOf(redMask);
  layout.green = PlaceOf(greenMask);
  layout.blue = PlaceOf(blueMask);
  layout.bitsPerPixel = bitsPerPixel;
  layout.mostSignificantFirst = mostSignificantFirst;
  return layout;
}

bool PixelLayout::Supported() const {
  const bool depthKnown = bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
  const bool channelsFit = red.bits > 0 && green.bits > 0 && blue.bits > 0 &&
                           red.shift + red.bits <= bitsPerPixel && green.shift + green.bits <= bitsPerPixel &&
                           blue.shift + blue.bits <= bitsPerPixel;
  return depthKnown && channelsFit;
}

std::uint32_t PixelLayout::Pack(std::uint32_t xrgb) const {
  return PackChannel((xrgb >> 16) & 0xFF, red) | PackChannel((xrgb >> 8) & 0xFF, green) |
         PackChannel(xrgb & 0xFF, blue);
}

std::uint32_t PixelLayout::Unpack(std::uint32_t pixel) const {
  return (UnpackChannel(pixel, red) << 16) | (UnpackChannel(pixel, green) << 8) | UnpackChannel(pixel, blue);
}

PixelPacker::PixelPacker(const PixelLayout& layout) : layout_(layout), path_(Path::Generic) {
  // Both fast paths write whole machine words, so the image's byte order must match the host's;
  // otherwise the path stays Generic even with the same masks.
  const bool native = SameEndianAsHost(layout.mostSignificantFirst);
  auto is = [](const ChannelPlace& place, int shift, int bits) { return place.shift == shift && place.bits == bits; };
  if (native && layout.bitsPerPixel == 32 && is(layout.red, 16, 8) && is(layout.green, 8, 8) && is(layout.blue, 0, 8)) {
    path_ = Path::Copy32;
  } else if (native && layout.bitsPerPixel == 16 && is(layout.red, 11, 5) && is(layout.green, 5, 6) &&
             is(layout.blue, 0, 5)) {
    path_ = Path::Rgb565;
  }
}

void PixelPacker::PackRow(const std::uint32_t* source, std::uint8_t* destination, int count) const {
  switch (path_) {
    case Path::Copy32:
      std::memcpy(destination, source, static_cast<std::size_t>(count) * 4);
      return;
    case Path::Rgb565: {
      std::uint16_t* out = reinterpret_cast<std::uint16_t*>(destination);
      for (int i = 0; i < count; ++i) {
        const std::uint32_t p = source[i];
        // Each shift drops a channel's low bits and places the rest in one step, with the result
        // Pack would give: 0xFF8040 becomes 0xF800 | 0x0400 | 0x0008 = 0xFC08.
        out[i] = static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
      }
      return;
    }
    case Path::Generic: {
      const int bytes = layout_.BytesPerPixel();
      for (int i = 0; i < count; ++i) {
        StoreBytes(layout_.Pack(source[i]), destination + i * bytes, bytes, layout_.mostSignificantFirst);
      }
      return;
    }
  }
}

void PixelPacker::UnpackRow(const std::uint8_t* source, std::uint32_t* destination, int count) const {
  const int bytes = layout_.BytesPerPixel();
  for (int i = 0; i < count; ++i) {
    // Unpack takes the three channels alone, so unused bits of the stored pixel do not reach the
    // result and its top byte is zero.
    destination[i] = layout_.Unpack(LoadBytes(source + i * bytes, bytes, layout_.mostSignificantFirst));
  }
}

}  // namespace platform::x11
