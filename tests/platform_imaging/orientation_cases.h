// A 3 x 2 picture of six labelled colours and how each EXIF orientation (1 to 8) shows it,
// worked out by hand: the stored rows are "ABC" over "DEF".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fixture_encoders.h"
#include "platform/imaging/decoded_image.h"

namespace imaging_test {

// Well apart, so that a lossy format keeps them apart.
inline const std::map<char, Colour> kLabelColours = {
    {'A', {255, 0, 0, 255}},   {'B', {0, 255, 0, 255}},   {'C', {0, 0, 255, 255}},
    {'D', {255, 255, 0, 255}}, {'E', {0, 255, 255, 255}}, {'F', {255, 0, 255, 255}},
};

// Rows top to bottom, as each orientation shows the stored "ABC" / "DEF".
inline const std::vector<std::string> kShownRows[9] = {
    {},
    {"ABC", "DEF"},         // 1 as stored
    {"CBA", "FED"},         // 2 mirrored left to right
    {"FED", "CBA"},         // 3 half a turn
    {"DEF", "ABC"},         // 4 mirrored top to bottom
    {"AD", "BE", "CF"},     // 5 rows and columns swapped
    {"DA", "EB", "FC"},     // 6 a quarter turn clockwise
    {"FC", "EB", "DA"},     // 7 swapped across the other diagonal
    {"CF", "BE", "AD"},     // 8 a quarter turn anticlockwise
};

// The labelled picture with each label a block of `block` x `block` pixels.
inline RgbaPicture LabelledPicture(const std::vector<std::string>& rows, int block) {
  const int width = static_cast<int>(rows[0].size()) * block, height = static_cast<int>(rows.size()) * block;
  RgbaPicture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour& c = kLabelColours.at(rows[y / block][x / block]);
      std::uint8_t* p = picture.At(x, y);
      p[0] = static_cast<std::uint8_t>(c.r);
      p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.b);
      p[3] = static_cast<std::uint8_t>(c.a);
    }
  }
  return picture;
}

// Whether the decoded picture shows `rows` of blocks (each block's centre within `tolerance`).
inline ::testing::AssertionResult ShowsRows(const platform::imaging::DecodedImage& image,
                                             const std::vector<std::string>& rows, int block, int tolerance) {
  const int width = static_cast<int>(rows[0].size()) * block, height = static_cast<int>(rows.size()) * block;
  if (image.width != width || image.height != height) {
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << " instead of " << width
                                         << "x" << height;
  }
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      const int x = static_cast<int>(column) * block + block / 2, y = static_cast<int>(row) * block + block / 2;
      const std::uint8_t* p = &image.bgra[(static_cast<std::size_t>(y) * image.width + x) * 4];
      const Colour got{p[2], p[1], p[0], p[3]};
      const Colour& want = kLabelColours.at(rows[row][column]);
      if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
          std::abs(got.b - want.b) > tolerance || std::abs(got.a - want.a) > tolerance) {
        return ::testing::AssertionFailure() << "block " << column << "," << row << " is " << ToString(got)
                                             << " instead of " << rows[row][column];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace imaging_test
