// Small pictures encoded by the libraries' own encoders, for the decoder and kit tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imaging_test {

using Bytes = std::vector<std::uint8_t>;

// A picture as 8-bit R, G, B, A, rows top to bottom.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Four solid quadrants: red, green, blue, white (top left, top right, bottom left, bottom right).
RgbaPicture Quadrants(int width, int height);
// A smooth two-axis gradient with a diagonal wave: photograph-like, cheap to compress well.
RgbaPicture SmoothPicture(int width, int height);
// Every pixel a different colour, with alpha varying by column (0 in the first column).
RgbaPicture TranslucentPicture(int width, int height);

struct JpegOptions {
  int quality = 95;
  bool subsample = false;  // 4:2:0 instead of 4:4:4
  bool progressive = false;
  bool grey = false;
  bool cmyk = false;  // stored the way Adobe writes it: inverted, 255 = no ink
};
Bytes EncodeJpeg(const RgbaPicture& picture, const JpegOptions& options = {});

enum class PngKind { Rgb, Rgba, Grey, GreyAlpha, Palette };
struct PngOptions {
  PngKind kind = PngKind::Rgb;
  int bitDepth = 8;        // 16 for deep pictures; 1, 2, 4 for grey and palette pictures
  bool interlaced = false;
  bool paletteAlpha = false;  // a tRNS chunk giving the palette entries their alpha
};
// Grey pictures take the red channel; palette pictures need at most 2^bitDepth distinct
// colours. Deep pictures repeat each byte (v * 257).
Bytes EncodePng(const RgbaPicture& picture, const PngOptions& options = {});

enum class TiffKind { Rgb, RgbaUnassociated, Grey, Palette };
enum class TiffCompression { None, Lzw, Deflate };
struct TiffOptions {
  TiffKind kind = TiffKind::Rgb;
  TiffCompression compression = TiffCompression::None;
  bool tiled = false;  // 16 x 16 tiles instead of strips
  bool bigEndian = false;
  int orientation = 1;  // the orientation tag, written when not 1
};
Bytes EncodeTiff(const RgbaPicture& picture, const TiffOptions& options = {});

struct GifOptions {
  int screenWidth = 0;  // 0: the frame's size
  int screenHeight = 0;
  int left = 0;
  int top = 0;
  bool interlaced = false;
  int transparentIndex = -1;
  int frames = 1;  // frames after the first repeat it in inverted colours
};
// The picture's colours become the palette (at most 256), alpha is ignored.
Bytes EncodeGif(const RgbaPicture& picture, const GifOptions& options = {});

struct Jpeg2000Options {
  bool boxes = false;  // a JP2 file instead of a bare codestream
  bool grey = false;
  bool alpha = false;
};
// Lossless (reversible wavelet), so pixels come back exactly.
Bytes EncodeJpeg2000(const RgbaPicture& picture, const Jpeg2000Options& options = {});

// Metafiles (the same bytes as the WMF fuzz target's seeds): a placeable one of 960 x 480
// units at 960 units per inch (96 x 48 pixels), its left half red and its right half blue,
// with no outlines; and a standard one, 200 x 100 units, its left half green and its right
// half blue.
Bytes PlaceableTwoHalvesWmf();
Bytes StandardTwoHalvesWmf();

// The decoded picture's pixel as R, G, B, A.
struct Colour {
  int r, g, b, a;
  bool operator==(const Colour&) const = default;
};
std::string ToString(const Colour& c);

}  // namespace imaging_test
