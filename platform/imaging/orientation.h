// Turning a decoded picture upright by an EXIF orientation (1 to 8): 2 mirrors it left to
// right, 3 turns it half round, 4 mirrors it top to bottom, 5 swaps its rows and columns, 6 turns
// it a quarter clockwise, 7 swaps them the other way, 8 turns it a quarter anticlockwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_format.h"

namespace platform::imaging {

inline constexpr int kUprightOrientation = 1;

// Rearranges the picture's pixels; any value other than 2 to 8 leaves it as it is. The turned
// copy counts against the current decode budget: false (with its reason) when it does not fit.
bool ApplyOrientation(DecodedImage& image, int orientation, std::string& error);

// The orientation of an EXIF (TIFF-structured) block through libexif: `data` starts either at
// the TIFF header or at "Exif\0\0" before it. kUprightOrientation when there is none or it is
// not 1 to 8.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// The orientation in a JPEG stream's first APP1 "Exif" segment, read without decoding it.
int JpegExifOrientation(const std::uint8_t* data, std::size_t size);

// The orientation in a WebP file's EXIF chunk.
int WebpExifOrientation(const std::uint8_t* data, std::size_t size);

// What is left of a TIFF file's orientation tag after the TIFF decoder, whose reader (libtiff's)
// already mirrors the picture by it but never swaps rows and columns.
int TiffOrientationLeft(const std::uint8_t* data, std::size_t size);

// The turn still to be applied to the picture that DecoderFor(format) makes of these bytes, by
// the EXIF orientation of JPEG, TIFF and WebP files (AVIF, HEIF and JPEG XL pictures already
// stand as their files say).
int OrientationLeftAfterDecoding(PictureFormat format, const std::uint8_t* data, std::size_t size);

// The EXIF orientation equivalent to a HEIF-style rotation (`quarterTurnsAnticlockwise`, 0-3)
// followed by an optional mirror (`mirrorTopBottom`: exchanges top and bottom; otherwise left
// and right), as AVIF and HEIF files store them.
int OrientationOfTransform(int quarterTurnsAnticlockwise, bool mirror, bool mirrorTopBottom);

}  // namespace platform::imaging
