// The decoders' common result and entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/large_block.h"

namespace platform::imaging {

// The largest picture any decoder accepts, checked before pixels are allocated.
constexpr std::uint64_t kMaxPicturePixels = VELLORA_MAX_PICTURE_PIXELS;

// A picture's pixel bytes: a vector whose large blocks are mapped for huge pages.
using PictureBytes = platform::gdi::LargeBytes;

// A decoded picture: 8-bit B, G, R, A per pixel (alpha not premultiplied), rows top to bottom,
// no padding.
struct DecodedImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = false;  // some pixel is not fully opaque
  PictureBytes bgra;
};

// True when width x height is a picture the decoders may allocate.
inline bool AcceptableSize(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= 1u << 20 && height <= 1u << 20 &&
         width * height <= kMaxPicturePixels;
}

// Each decoder answers false (with a short reason) for anything it cannot decode cleanly;
// none throws, none reads outside [data, data + size).
using DecodeFunction = bool (*)(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeTga(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodePcx(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeIco(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeWbmp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeTiff(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeGif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeWmf(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
// The first frame of an animation.
bool DecodeWebp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
// AVIF, HEIF and JPEG XL decode in a child process (child_decode.h); SVG draws there, at the
// size of the screen (DecodeSvgAt: at most width x height, in the document's proportions).
bool DecodeAvif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeHeif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeJxl(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeSvg(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error);
bool DecodeSvgAt(const std::uint8_t* data, std::size_t size, int width, int height, DecodedImage& out,
                 std::string& error);
// DecodeWmf's reason when the process that draws the metafile died of a fault.
inline constexpr const char* kWmfDecoderCrashed = "the metafile decoder crashed";

// A placeable metafile's key, or a standard metafile header (type, size and version).
bool LooksLikeWmf(const std::uint8_t* data, std::size_t size);
// "RIFF", a size, "WEBP".
bool LooksLikeWebp(const std::uint8_t* data, std::size_t size);

}  // namespace platform::imaging
