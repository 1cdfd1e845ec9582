// Recognising a picture's format from its first bytes, never from its file name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/imaging/decoded_image.h"

namespace platform::imaging {

enum class PictureFormat {
  Unknown,
  Bmp,
  Gif,
  Jpeg,
  Png,
  Ico,
  Tiff,
  Tga,
  Pcx,
  Wbmp,
  Jpeg2000,
  Mng,   // recognised, not decoded
  Jbig,  // JBIG2 files; recognised, not decoded
};

// Formats with a signature are recognised by it. Targa and WBMP have none worth the name: they
// are tried last and only accepted when their whole header is plausible.
PictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size);

// The decoder of a format; null for the formats that are not decoded.
DecodeFunction DecoderFor(PictureFormat format);

const char* PictureFormatName(PictureFormat format);

}  // namespace platform::imaging
