// Reading a picture file into memory, safely for any kind of folder entry: only regular files
// are opened (without blocking, so a FIFO or a device never stalls the caller), and the
// format is recognised from the first and last bytes before the file is read whole.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"

namespace platform::imaging {

// No picture file is read beyond this size (a picture at the pixel limit, uncompressed).
constexpr std::uint64_t kMaxPictureFileBytes = 1ull << 30;

// False (with a reason) for a missing or unreadable file, anything but a regular file, a file
// whose bytes are no picture format the kit recognises, or one above the size limit or the
// current decode budget (the bytes kept count against it).
bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error);

}  // namespace platform::imaging
