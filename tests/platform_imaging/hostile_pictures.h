// Small files that declare enormous pictures or otherwise attack the decoders, made at run time
// (nothing large is stored): the hostile-folder test and the hostile-pictures benchmark share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostile_pictures {

using Bytes = std::vector<std::uint8_t>;

// A 1 x 1 screen holding one constant-colour frame of frameWidth x frameHeight whose compressed
// rows are all present (about 1.6 MB at 65535 x 65535). With `rowsPresent` above 0 the data
// stops after that many rows, without an end code.
Bytes GifWithHugeFrame(int frameWidth, int frameHeight, std::uint64_t rowsPresent = 0);

// A small progressive JPEG whose frame header is patched to declare width x height; its scans
// then end long before the picture does. CMYK when `cmyk`.
Bytes ProgressiveJpegDeclaring(int width, int height, bool cmyk);

// A JPEG 2000 codestream of width x height, three components, with tiles of tileWidth x tileHeight
// and no tile data at all.
Bytes Jpeg2000WithTiles(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, std::uint32_t tileHeight);

// An interlaced one-bit grey PNG of side x side, all black (a few kilobytes at 12247).
Bytes InterlacedPng(int side);

// One hostile file of the folder: its name and what the test expects of it.
struct HostileFile {
  std::string name;
  std::string kind;  // what it attacks, for the benchmark's table
};

// Writes the hostile files into `folder` (existing, ending with '/'): the files above, a
// sparse 1 GiB file of zeros named like a JPEG, a FIFO and a socket named like pictures, a
// link to a character device named like a picture, and last a good small JPEG named
// "zz-good.jpg". Answers the hostile ones (not the good one) in the order written.
std::vector<HostileFile> WriteHostileFolder(const std::string& folder);

// The good picture's name and size.
inline constexpr const char* kGoodPictureName = "zz-good.jpg";
inline constexpr int kGoodPictureWidth = 64;
inline constexpr int kGoodPictureHeight = 48;

}  // namespace hostile_pictures
