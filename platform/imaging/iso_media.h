// Recognising the still-picture kinds of the ISO base media file format (AVIF, HEIF) by the
// brands of their 'ftyp' box, and the other signatures the newer formats carry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::imaging {

enum class IsoMedia { None, Avif, Heif };

// AVIF when the major or any compatible brand is "avif" or "avis"; HEIF when one is a HEIF
// brand ("heic", "heix", "mif1" ...); None otherwise (a video file among them).
IsoMedia IsoMediaKind(const std::uint8_t* data, std::size_t size);

// A JPEG XL codestream (FF 0A) or container ("JXL " box).
bool LooksLikeJxl(const std::uint8_t* data, std::size_t size);

// A text whose first element, after the XML declaration, comments and a document type, is
// <svg> (with or without a namespace prefix).
bool LooksLikeSvg(const std::uint8_t* data, std::size_t size);

}  // namespace platform::imaging
