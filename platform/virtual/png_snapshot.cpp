#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/virtual/frame_recording.h"

namespace platform::virtual_desktop {

bool SavePng(const ddraw::XrgbImage& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0 || path.empty()) return false;
  std::vector<png_byte> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<png_byte>(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(image.pixels[i]);
  }
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(image.width);
  description.height = static_cast<png_uint_32>(image.height);
  description.format = PNG_FORMAT_RGB;
  // Written aside and renamed, so a reader never sees half a file.
  const std::string partial = path + ".tmp";
  bool written = png_image_write_to_file(&description, partial.c_str(), 0, rgb.data(), image.width * 3, nullptr);
  png_image_free(&description);
  if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

bool SaveSnapshotPng(const std::string& path) { return SavePng(VisibleScreen(), path); }

}  // namespace platform::virtual_desktop
