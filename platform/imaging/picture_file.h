// Reading a picture file whole into memory.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"

namespace platform::imaging {

// No picture file is read beyond this size (a picture at the pixel limit, uncompressed).
constexpr std::uint64_t kMaxPictureFileBytes = 1ull << 30;

// False (with a reason) for a missing or unreadable file, a directory, or one above the limit.
bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error);

}  // namespace platform::imaging
