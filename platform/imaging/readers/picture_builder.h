// Small pieces every reader shares: the pixel type, the checked allocation of the result,
// the alpha summary and the guard that turns an exhausted heap into a plain failure.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"

namespace platform::imaging::readers {

struct Bgra {
  std::uint8_t b = 0;
  std::uint8_t g = 0;
  std::uint8_t r = 0;
  std::uint8_t a = 255;
};

inline bool Fail(std::string& error, const char* reason) {
  error = reason;
  return false;
}

// 5-bit channel to 8 bits, so that 31 becomes 255.
inline std::uint8_t Expand5(unsigned value) { return static_cast<std::uint8_t>((value << 3) | (value >> 2)); }

// Checks the size against the decoders' limit before anything is allocated, then gives
// `out` width x height pixels, all zero: every reader writes each pixel it keeps, except
// run-length bitmaps, which paint their background first.
inline bool AllocatePicture(std::uint64_t width, std::uint64_t height, DecodedImage& out, std::string& error) {
  if (!AcceptableSize(width, height)) return Fail(error, "picture size out of range");
  DecodeBudget& budget = CurrentDecodeBudget();
  if (!budget.Reserve(width * height * 4)) return Fail(error, budget.Reason().c_str());
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.hasAlpha = false;
  out.bgra.assign(static_cast<std::size_t>(width * height * 4), 0);
  return true;
}

// Opaque black everywhere, copied in doubling blocks.
inline void FillOpaqueBlack(DecodedImage& picture) {
  std::uint8_t* pixels = picture.bgra.data();
  const std::size_t size = picture.bgra.size();
  if (size < 4) return;
  pixels[3] = 255;
  for (std::size_t filled = 4; filled < size;) {
    const std::size_t block = std::min(filled, size - filled);
    std::memcpy(pixels + filled, pixels, block);
    filled += block;
  }
}

inline std::uint8_t* PictureRow(DecodedImage& out, std::size_t y) {
  return out.bgra.data() + y * static_cast<std::size_t>(out.width) * 4;
}

inline void StorePixel(std::uint8_t* dst, Bgra pixel) {
  dst[0] = pixel.b;
  dst[1] = pixel.g;
  dst[2] = pixel.r;
  dst[3] = pixel.a;
}

inline bool AnyAlphaBelowOpaque(const DecodedImage& picture) {
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) {
    if (picture.bgra[i] != 255) return true;
  }
  return false;
}

inline bool AllAlphaZero(const DecodedImage& picture) {
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) {
    if (picture.bgra[i] != 0) return false;
  }
  return true;
}

inline void MakeOpaque(DecodedImage& picture) {
  for (std::size_t i = 3; i < picture.bgra.size(); i += 4) picture.bgra[i] = 255;
}

// Runs one decode; whatever it leaves behind on failure is cleared, and an allocation
// the system refuses becomes a failure instead of an exception.
template <class Decode>
bool GuardedDecode(DecodedImage& out, std::string& error, Decode decode) {
  out = DecodedImage{};
  error.clear();
  bool decoded = false;
  try {
    decoded = decode();
  } catch (const std::exception&) {
    decoded = Fail(error, "out of memory");
  }
  if (!decoded) {
    out = DecodedImage{};
    if (error.empty()) error = "cannot decode";
  }
  return decoded;
}

}  // namespace platform::imaging::readers
