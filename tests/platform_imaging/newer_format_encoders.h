// Small AVIF, HEIC and JPEG XL pictures made by the libraries' own encoders at test time.
#pragma once

#include "fixture_encoders.h"

namespace imaging_test {

struct AvifOptions {
  bool lossless = true;
  int quarterTurnsAnticlockwise = -1;  // an 'irot' box when 0 to 3
  int mirrorMode = -1;                 // an 'imir' box when 0 (top and bottom) or 1 (left and right)
};
Bytes EncodeAvif(const RgbaPicture& picture, const AvifOptions& options = {});

// Lossy HEVC (x265) in a HEIF file; alpha is ignored.
Bytes EncodeHeic(const RgbaPicture& picture);

// Lossless, with the codestream's orientation field set to `orientation` (1 to 8): the pixels
// are stored as given.
Bytes EncodeJxl(const RgbaPicture& picture, int orientation = 1);

}  // namespace imaging_test
