// PNG decoding in two steps: the header and the chunk layout first, the pixels later, row by
// row when they are only needed resampled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/row_sink.h"

namespace platform::imaging {

struct PngInfo {
  int width = 0;
  int height = 0;
};

// Reads the header and walks the chunks. False for anything that is not a complete PNG picture
// of an acceptable size: a bad header, no image data, chunks running past the end or no end
// chunk (a truncated file).
bool ReadPngInfo(const std::uint8_t* data, std::size_t size, PngInfo& info, std::string& error);

// Decodes the rows into the sink, top to bottom (interlaced pictures are decoded whole first).
bool DecodePngRows(const std::uint8_t* data, std::size_t size, RowSink& sink, std::string& error);

}  // namespace platform::imaging
