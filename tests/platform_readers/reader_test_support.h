// Helpers shared by the reader tests: a little-endian byte writer for building fixtures,
// pixel read-back, and the damage check every valid fixture goes through.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/imaging/decoded_image.h"

namespace readers_test {

using Bytes = std::vector<std::uint8_t>;
using platform::imaging::DecodedImage;
using platform::imaging::DecodeFunction;

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

class ByteWriter {
 public:
  ByteWriter& U8(unsigned value) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  ByteWriter& U16(unsigned value) { return U8(value & 0xFF).U8((value >> 8) & 0xFF); }
  ByteWriter& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  ByteWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
  ByteWriter& Append(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  ByteWriter& Append(std::initializer_list<std::uint8_t> more) { return Append(Bytes(more)); }
  ByteWriter& Zeros(std::size_t count) {
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
  }
  std::size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Every pixel as 0xAARRGGBB, rows top to bottom.
inline std::vector<std::uint32_t> Argb(const DecodedImage& picture) {
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 3 < picture.bgra.size(); i += 4) {
    pixels.push_back(std::uint32_t{picture.bgra[i + 3]} << 24 | std::uint32_t{picture.bgra[i + 2]} << 16 |
                     std::uint32_t{picture.bgra[i + 1]} << 8 | picture.bgra[i]);
  }
  return pixels;
}

struct DecodeResult {
  bool decoded = false;
  DecodedImage picture;
  std::string error;
};

inline DecodeResult Decode(DecodeFunction decode, const Bytes& bytes) {
  DecodeResult result;
  // A copy of exactly the fixture's length, so that a sanitizer sees any read past its end.
  const Bytes exact(bytes);
  result.decoded = decode(exact.data(), exact.size(), result.picture, result.error);
  return result;
}

// A decode either succeeds with a consistent picture or fails with a reason and an empty result.
inline void ExpectCleanOutcome(const DecodeResult& result, const std::string& what) {
  if (result.decoded) {
    EXPECT_GT(result.picture.width, 0) << what;
    EXPECT_GT(result.picture.height, 0) << what;
    EXPECT_EQ(result.picture.bgra.size(),
              static_cast<std::size_t>(result.picture.width) * result.picture.height * 4)
        << what;
  } else {
    EXPECT_FALSE(result.error.empty()) << what;
    EXPECT_TRUE(result.picture.bgra.empty()) << what;
  }
}

// Cuts a valid fixture at every length and spoils each of its bytes in a few ways.
inline void ExpectCleanUnderDamage(DecodeFunction decode, const Bytes& valid) {
  for (std::size_t length = 0; length < valid.size(); ++length) {
    const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    ExpectCleanOutcome(Decode(decode, cut), "cut at " + std::to_string(length));
  }
  for (std::size_t at = 0; at < valid.size(); ++at) {
    for (std::uint8_t flip : {0xFF, 0x80, 0x01, 0x7F}) {
      Bytes spoilt = valid;
      spoilt[at] ^= flip;
      ExpectCleanOutcome(Decode(decode, spoilt), "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
    }
  }
}

}  // namespace readers_test
