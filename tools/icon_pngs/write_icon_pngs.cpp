// Writes the program's icon as PNG files, one per size, for the desktop entry and the help
// pages: write_icon_pngs <folder>.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "res/program_resources.h"

namespace {

bool WritePng(const std::string& path, const platform::user::ArgbImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // No handlers are passed, so libpng's own error handling applies. info stays null when png is
  // null, so the one test of info below covers both failures.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 4);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x];
        // A pixel holds alpha in its top byte, then red, green and blue, while the RGBA rows want
        // red first and alpha last: 0x80FF4020 is stored as FF 40 20 80.
        row[x * 4 + 0] = static_cast<png_byte>(pixel >> 16);
        row[x * 4 + 1] = static_cast<png_byte>(pixel >> 8);
        row[x * 4 + 2] = static_cast<png_byte>(pixel);
        row[x * 4 + 3] = static_cast<png_byte>(pixel >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed after a failed write too; its result counts
  // because buffered bytes may reach the disk only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace

// Stops at the first size that fails and keeps the files already written. Exit code 2 means a
// wrong argument count, 1 a failed file.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_icon_pngs <folder>\n");
    return 2;
  }
  for (int size : res::kProgramIconSizes) {
    const std::string path = std::string(argv[1]) + "/vellora-" + std::to_string(size) + ".png";
    if (!WritePng(path, res::DrawProgramIcon(size))) {
      std::fprintf(stderr, "write_icon_pngs: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
