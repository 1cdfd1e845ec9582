/*
 * Encodes an in-memory picture as an RGB PNG with libpng's simplified API and puts it in place
 * through a fresh file. The path-based calls end in SavePngIn, which creates the file in an open
 * folder, has WritePng fill it and commits only after that succeeded.
 */
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/kernel/fresh_file.h"
#include "platform/kernel/unique_fd.h"
#include "platform/virtual/frame_recording.h"

namespace platform::virtual_desktop {
namespace {

// Drops the unused top byte and orders the rest red, green, blue: 0x00112233 becomes 11 22 33 in
// hex. Rows follow each other without padding, which is why the writer is given a stride of width
// * 3.
std::vector<png_byte> RgbBytes(const ddraw::XrgbImage& image) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    rgb[i * 3] = static_cast<png_byte>(image.pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(image.pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(image.pixels[i]);
  }
  return rgb;
}

bool WritePng(const ddraw::XrgbImage& image, int fd) {
  // fclose closes the descriptor under the stream, so the stream gets a duplicate and the caller's
  // fd stays open for the commit.
  kernel::UniqueFd own(::dup(fd));
  FILE* stream = own.Valid() ? ::fdopen(own.Get(), "wb") : nullptr;
  if (!stream) return false;
  // Released only once fdopen has succeeded; before that, a failure leaves the duplicate to be
  // closed by `own`.
  own.Release();  // the stream has it now
  const std::vector<png_byte> rgb = RgbBytes(image);
  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(image.width);
  description.height = static_cast<png_uint_32>(image.height);
  description.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_stdio(&description, stream, 0, rgb.data(), image.width * 3, nullptr) != 0;
  png_image_free(&description);
  // The stream is closed even when encoding failed. Its result counts because buffered bytes may
  // reach the file only now, for instance on a full disk.
  return (std::fclose(stream) == 0) && written;
}

}  // namespace

bool SavePngIn(const ddraw::XrgbImage& image, int folder, const std::string& name) {
  if (image.width <= 0 || image.height <= 0 || name.empty() || folder < 0) return false;
  kernel::FreshFile file;
  return file.Create(folder, name) && WritePng(image, file.Fd()) && file.Commit();
}

bool SavePng(const ddraw::XrgbImage& image, const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "shot.png" goes to ".", "/shot.png" to "/" and "out/shot.png" to "out". A path ending in a
  // slash leaves an empty name, which SavePngIn refuses.
  const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  kernel::UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return SavePngIn(image, folder.Get(), name);
}

bool SaveSnapshotPng(const std::string& path) { return SavePng(VisibleScreen(), path); }

}  // namespace platform::virtual_desktop
