// The picture size of a JPEG 2000 file, read from its codestream's SIZ marker before the
// library is given the file, so that a hostile header costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::imaging {

enum class Jpeg2000Container { Codestream, Boxes };

struct Jpeg2000Header {
  Jpeg2000Container container = Jpeg2000Container::Codestream;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t components = 0;
  std::uint32_t tileWidth = 0;
  std::uint32_t tileHeight = 0;
  std::uint64_t tiles = 0;  // tiles across times tiles down
};

// True for a bare codestream (SOC, SIZ) or a JP2 file (signature box) whose codestream box
// begins with a well-formed SIZ marker.
bool ReadJpeg2000Header(const std::uint8_t* data, std::size_t size, Jpeg2000Header& header);

}  // namespace platform::imaging
