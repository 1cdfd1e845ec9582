// Helpers shared by the reader tests: pixel read-back, the refusal check, and the damage
// check every valid fixture goes through.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "byte_writer.h"
#include "platform/imaging/decoded_image.h"

namespace readers_test {

using platform::imaging::DecodedImage;
using platform::imaging::DecodeFunction;

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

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

// A refused file fails for the expected reason, leaves no picture behind, and never asks for
// a large block on the way: sizes are checked against the limit and the data at hand first.
inline void ExpectRefused(DecodeFunction decode, const Bytes& file, const std::string& reason) {
  constexpr std::size_t kSmallBlock = 1 << 20;
  AllocationProbe probe;
  const DecodeResult result = Decode(decode, file);
  EXPECT_FALSE(result.decoded);
  EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
  EXPECT_TRUE(result.picture.bgra.empty());
  EXPECT_LT(probe.largest(), kSmallBlock);
}

// When VELLORA_READER_SEEDS names a folder, each valid fixture is also written to
// <folder>/<format>/, as seeds for the fuzz targets.
inline void SaveSeed(const char* format, const Bytes& valid) {
  const char* folder = std::getenv("VELLORA_READER_SEEDS");
  if (!folder) return;
  const std::filesystem::path dir = std::filesystem::path(folder) / format;
  std::filesystem::create_directories(dir);
  const std::string content(valid.begin(), valid.end());
  std::ofstream(dir / (std::to_string(std::hash<std::string>{}(content)) + ".seed"), std::ios::binary) << content;
}

// Cuts a valid fixture at every length and spoils each of its bytes in a few ways.
inline void ExpectCleanUnderDamage(const char* format, DecodeFunction decode, const Bytes& valid) {
  SaveSeed(format, valid);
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
