// JPEG decoding in two steps, so that a picture shown much smaller than it is can be decoded
// at a reduced scale: the header first, the pixels at 1/1, 1/2, 1/4 or 1/8 of the size later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_file.h"
#include "platform/imaging/row_sink.h"

namespace platform::imaging {

struct JpegInfo {
  int width = 0;
  int height = 0;
};

// Reads the header of a JPEG stream. False for anything that is not a complete JPEG picture of
// an acceptable size: bad or missing markers, too many pixels, no end marker after the
// compressed data (a truncated file).
bool ReadJpegInfo(const std::uint8_t* data, std::size_t size, JpegInfo& info, std::string& error);
// The same for an open file, read a piece at a time (the compressed data is not read; its end
// is looked for from the file's end backwards).
bool ReadJpegInfo(const PictureFile& file, JpegInfo& info, std::string& error);

// The largest reduction (8, 4, 2, or 1 for none) at which a width x height picture decodes to
// exactly targetWidth x targetHeight, or to at least 1.5 times as much on each side. A reduced
// decode keeps detail near its own pixel size that a further reduction by a factor close to 1
// cannot average away; from 1.5 on, the area average does it.
int ChooseJpegReduction(int width, int height, int targetWidth, int targetHeight);

// The size of a width x height picture decoded at 1/reduction: each side rounded up.
int ReducedJpegSide(int side, int reduction);

// Decodes the pixels at 1/reduction of the full size, into a whole picture or row by row into
// a sink.
bool DecodeJpegReduced(const std::uint8_t* data, std::size_t size, int reduction, DecodedImage& out,
                       std::string& error);
bool DecodeJpegRows(const std::uint8_t* data, std::size_t size, int reduction, RowSink& sink, std::string& error);
// The same from an open file, read through a small buffer: a large photograph is never held
// whole in memory.
bool DecodeJpegRows(const PictureFile& file, int reduction, RowSink& sink, std::string& error);

}  // namespace platform::imaging
