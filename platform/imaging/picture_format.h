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
  Wmf,
  Webp,
  Avif,
  Heif,
  Jxl,
  Svg,
  Mng,   // recognised, not decoded
  Jbig,  // JBIG2 files; recognised, not decoded
};

// What detection looks at: a file's first bytes, its size and its last bytes, so that a file
// is recognised (or refused) before it is read whole.
struct PictureSignature {
  const std::uint8_t* head = nullptr;
  std::size_t headSize = 0;  // the first min(size, kSignatureHeadBytes) bytes
  std::uint64_t size = 0;
  const std::uint8_t* tail = nullptr;
  std::size_t tailSize = 0;  // the last min(size, kSignatureTailBytes) bytes
};
inline constexpr std::size_t kSignatureHeadBytes = 4096;
inline constexpr std::size_t kSignatureTailBytes = 18;  // a Targa footer

// Formats with a signature are recognised by it. Targa and WBMP have none worth the name: they
// are tried last and only accepted when their whole header is plausible.
PictureFormat DetectPictureFormat(const PictureSignature& signature);
// The same for bytes in memory.
PictureFormat DetectPictureFormat(const std::uint8_t* data, std::size_t size);

// The decoder of a format; null for the formats that are not decoded.
DecodeFunction DecoderFor(PictureFormat format);

const char* PictureFormatName(PictureFormat format);

}  // namespace platform::imaging
