// Packs 0x00RRGGBB pixels into the layout of an X visual: channel positions from the visual's
// masks, 16, 24 or 32 bits a pixel, in the image's byte order.
#pragma once

#include <cstdint>

namespace platform::x11 {

struct ChannelPlace {
  int shift = 0;  // position of the channel's lowest bit
  int bits = 0;   // width of the channel
};

struct PixelLayout {
  ChannelPlace red, green, blue;
  int bitsPerPixel = 32;     // 16, 24 or 32
  bool mostSignificantFirst = false;

  static PixelLayout FromMasks(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                               int bitsPerPixel, bool mostSignificantFirst);
  bool Supported() const;
  int BytesPerPixel() const { return bitsPerPixel / 8; }
  // 0x00RRGGBB into the visual's pixel value, and back (channels widened by repeating their bits).
  std::uint32_t Pack(std::uint32_t xrgb) const;
  std::uint32_t Unpack(std::uint32_t pixel) const;
};

class PixelPacker {
 public:
  explicit PixelPacker(const PixelLayout& layout);
  const PixelLayout& layout() const { return layout_; }
  // The layout is 0x00RRGGBB itself in 32 bits (packing is a copy).
  bool StoresXrgb() const { return path_ == Path::Copy32; }
  // Packs `count` pixels of a row.
  void PackRow(const std::uint32_t* source, std::uint8_t* destination, int count) const;
  // Reads `count` pixels of a packed row back as 0x00RRGGBB.
  void UnpackRow(const std::uint8_t* source, std::uint32_t* destination, int count) const;

 private:
  enum class Path { Copy32, Rgb565, Generic };
  PixelLayout layout_;
  Path path_;
};

}  // namespace platform::x11
