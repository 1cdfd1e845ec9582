/*
 * Builds, in memory, small files whose headers promise far more picture than their data holds or
 * their size suggests, and writes them to a folder beside special files with picture names. The
 * GIF and JPEG 2000 streams are put together byte by byte, the JPEGs are encoded small and then
 * patched, and the PNG comes from libpng. WriteHostileFolder calls these builders, adds the sparse
 * files, FIFO, socket and device link, and throws std::runtime_error when a step it checks fails.
 */
#include "hostile_pictures.h"

#include <fcntl.h>
#include <png.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "fixture_encoders.h"

namespace hostile_pictures {
namespace {

// Keeps the low 16 bits only, so 65535 is the largest size these fields can carry.
void PutLe16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutBe16(Bytes& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void PutBe32(Bytes& out, std::uint32_t value) {
  PutBe16(out, value >> 16);
  PutBe16(out, value & 0xFFFF);
}

// Packs variable-width codes into bytes lowest bit first, the order GIF uses. Put leaves fewer
// than 8 bits pending between calls, and Finish pads the last byte with zero bits and moves the
// buffer out, so it comes once, after the last Put.
class LzwBits {
 public:
  void Put(unsigned code, int width) {
    // The code must fit in `width` bits, or its high bits would run into the next code. Codes 4, 0
    // and 6 at 3 bits give 4 + (6 << 6) = 0x184: byte 0x84 goes out and one bit stays pending.
    pending_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
      pending_ >>= 8;
      count_ -= 8;
    }
  }
  Bytes Finish() {
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
    count_ = 0;
    return std::move(bytes_);
  }

 private:
  Bytes bytes_;
  std::uint64_t pending_ = 0;
  int count_ = 0;
};

// LZW codes (minimum code size 2) of `pixels` pixels of colour 0. A run of one colour takes
// the longest string the table holds at each step; once the table is full it goes on without
// a clear code, so each code stands for 4091 pixels.
Bytes ConstantColourLzw(std::uint64_t pixels, bool endCode) {
  constexpr unsigned kClear = 4, kEnd = 5, kFirstFree = 6, kTableSize = 4096;
  LzwBits bits;
  int width = 3;
  unsigned nextFree = kFirstFree;
  bits.Put(kClear, width);
  std::uint64_t left = pixels;
  bool first = true;
  while (left > 0) {
    // Entry 6 stands for 2 pixels, entry 7 for 3, and so on, so entry nextFree - 1 stands for
    // nextFree - 5. Ten pixels become codes 0, 6, 7 and 8, for 1 + 2 + 3 + 4. Each of these
    // entries is used in the very step that defines it, which LZW decoders handle as a special
    // case.
    const std::uint64_t longest = first ? 1 : nextFree - (kFirstFree - 1);  // the newest entry
    const std::uint64_t length = std::min(left, longest);
    first = false;
    // A string of `length` pixels is entry length + 4, so a shorter last run still finds its code;
    // a single pixel is the plain colour code 0.
    bits.Put(length == 1 ? 0u : static_cast<unsigned>(length + kFirstFree - 2), width);
    left -= length;
    if (nextFree < kTableSize) {
      ++nextFree;
      // The width must grow exactly when the decoder's does: after code 7 the next may be 8, which
      // needs 4 bits. It stops at 12, the widest code GIF allows.
      if (nextFree - 1 == (1u << width) && width < 12) ++width;
    }
  }
  if (endCode) bits.Put(kEnd, width);
  return bits.Finish();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// libpng's write callback; the io pointer is the Bytes that InterlacedPng hands to
// png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Passed instead of null, for which libpng would install its own flush that treats the io pointer
// as a FILE.
void FlushNothing(png_structp) {}

// Finds the first frame header (SOF0..SOF2) and writes the new size into it.
void PatchJpegSize(Bytes& jpeg, int width, int height) {
  // Starts after the two-byte start marker. Past the frame marker come a 2-byte length and a
  // precision byte, so the height sits at i + 5 and the width at i + 7; the bound keeps i + 8
  // inside the data.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC1 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
      return;
    }
  }
  throw std::runtime_error("no JPEG frame header");
}

}  // namespace

Bytes GifWithHugeFrame(int frameWidth, int frameHeight, std::uint64_t rowsPresent) {
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(gif, 1);
  PutLe16(gif, 1);
  gif.insert(gif.end(), {0x81, 0, 0});  // a global table of 4 colours
  // Colour 0, the one the whole frame uses, is grey 0x20.
  for (std::uint8_t level : {0x20, 0x60, 0xA0, 0xE0}) gif.insert(gif.end(), {level, level, level});
  gif.push_back(0x2C);
  PutLe16(gif, 0);
  PutLe16(gif, 0);
  PutLe16(gif, static_cast<unsigned>(frameWidth));
  PutLe16(gif, static_cast<unsigned>(frameHeight));
  gif.push_back(0);  // no local table, not interlaced
  gif.push_back(2);  // minimum code size
  const std::uint64_t rows = rowsPresent ? rowsPresent : static_cast<std::uint64_t>(frameHeight);
  // Multiplied in 64 bits, since 65535 x 65535 overflows an int.
  const Bytes codes = ConstantColourLzw(rows * static_cast<std::uint64_t>(frameWidth), rowsPresent == 0);
  // GIF data travels in blocks of at most 255 bytes, each led by its length; the zero byte after
  // the loop ends the chain.
  for (std::size_t i = 0; i < codes.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - i);
    gif.push_back(static_cast<std::uint8_t>(n));
    gif.insert(gif.end(), codes.begin() + static_cast<long>(i), codes.begin() + static_cast<long>(i + n));
  }
  gif.push_back(0);
  gif.push_back(0x3B);
  return gif;
}

Bytes ProgressiveJpegDeclaring(int width, int height, bool cmyk) {
  imaging_test::JpegOptions options;
  options.progressive = true;
  options.cmyk = cmyk;
  options.quality = 50;
  Bytes jpeg = imaging_test::EncodeJpeg(imaging_test::Quadrants(16, 16), options);
  // Only the header changes: the scans still hold the data of a 16 x 16 picture.
  PatchJpegSize(jpeg, width, height);
  return jpeg;
}

Bytes Jpeg2000WithTiles(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, std::uint32_t tileHeight) {
  Bytes j2k = {0xFF, 0x4F};             // start of codestream
  j2k.insert(j2k.end(), {0xFF, 0x51});  // image and tile size
  // Segment lengths count their own two bytes but not the marker: 38 fixed bytes and 3 per
  // component make 47.
  PutBe16(j2k, 38 + 3 * 3);
  PutBe16(j2k, 0);
  // The order is fixed: picture size, picture offset, tile size, tile offset.
  for (std::uint32_t value : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u}) PutBe32(j2k, value);
  PutBe16(j2k, 3);
  for (int component = 0; component < 3; ++component) j2k.insert(j2k.end(), {7, 1, 1});  // 8-bit, not subsampled
  j2k.insert(j2k.end(), {0xFF, 0x52});  // coding style: one layer, no decomposition, reversible
  PutBe16(j2k, 12);
  j2k.insert(j2k.end(), {0, 0, 0, 1, 0, 0, 4, 4, 0, 1});
  j2k.insert(j2k.end(), {0xFF, 0x5C});  // quantisation: none
  PutBe16(j2k, 4);
  j2k.insert(j2k.end(), {0x40, 0x40});
  j2k.insert(j2k.end(), {0xFF, 0xD9});  // end of codestream
  return j2k;
}

Bytes InterlacedPng(int side) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPng, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  std::vector<png_byte> row((static_cast<std::size_t>(side) + 7) / 8, 0);
  // One buffer serves all rows, so side 12247 needs 1531 bytes of pixels and a pointer per row;
  // libpng copies each row before working on it.
  std::vector<png_bytep> rows(static_cast<std::size_t>(side), row.data());  // every row the same black
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<HostileFile> WriteHostileFolder(const std::string& folder) {
  // The writes below pick names by index, so an entry added or moved here shifts the files they
  // create. The leading letters make name order match this order, with the good picture last.
  std::vector<HostileFile> files = {
      {"a-gif-huge-frame.gif", "GIF 1x1 screen, 65535x65535 frame"},
      {"b-jpeg-progressive.jpg", "progressive JPEG declaring 12000x12000"},
      {"c-jpeg-progressive-cmyk.jpg", "progressive CMYK JPEG declaring 65000x2300"},
      {"d-j2k-tiles.j2k", "JPEG 2000 with 65025 tiles"},
      {"e-png-interlaced.png", "interlaced PNG 12247x12247"},
      {"f-junk.jpg", "1 GiB of zeros (sparse)"},
      {"g-fifo.jpg", "FIFO"},
      {"h-socket.png", "socket"},
      {"i-device.bmp", "character device"},
      {"j-jpeg-endless.jpg", "JPEG start, then 1 GiB of zeros (sparse)"},
  };
  WriteFile(folder + files[0].name, GifWithHugeFrame(65535, 65535));
  // A progressive decode keeps 2 bytes per coefficient for the whole picture: 12000 x 12000 x 3
  // components is 864 MB, and 65000 x 2300 x 4 is 1196 MB.
  WriteFile(folder + files[1].name, ProgressiveJpegDeclaring(12000, 12000, false));
  WriteFile(folder + files[2].name, ProgressiveJpegDeclaring(65000, 2300, true));
  // One-pixel tiles: 255 x 255 = 65025, close below the format's limit of 65535 tiles.
  WriteFile(folder + files[3].name, Jpeg2000WithTiles(255, 255, 1, 1));
  WriteFile(folder + files[4].name, InterlacedPng(12247));

  const std::string junk = folder + files[5].name;
  const int fd = ::open(junk.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  // Growing an empty file this way leaves a hole that reads as zeros and takes up almost no disk
  // space.
  if (fd < 0 || ::ftruncate(fd, off_t{1} << 30) != 0) throw std::runtime_error("cannot make " + junk);
  ::close(fd);

  const std::string fifo = folder + files[6].name;
  // mkfifo, like bind and symlink below, fails if the name already exists, so the folder must not
  // hold files from an earlier run.
  if (::mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error("cannot make " + fifo);

  const std::string socketPath = folder + files[7].name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // `>=` leaves room for the closing zero that the memcpy takes along.
  if (socketPath.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot make " + socketPath);
  }
  ::close(listener);  // the socket file stays; nobody listens

  const std::string device = folder + files[8].name;
  // A link needs no special rights, unlike making a device node, and opening it reaches the
  // device.
  if (::symlink("/dev/zero", device.c_str()) != 0) throw std::runtime_error("cannot make " + device);

  // A sound header and the first rows, then nothing but zeros: no end marker anywhere.
  const Bytes start = imaging_test::EncodeJpeg(imaging_test::SmoothPicture(64, 64));
  const std::string endless = folder + files[9].name;
  WriteFile(endless, Bytes(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(start.size() / 2)));
  // Extends the half JPEG to 1 GiB with a hole, so the zeros begin in the middle of its data.
  if (::truncate(endless.c_str(), off_t{1} << 30) != 0) throw std::runtime_error("cannot make " + endless);

  WriteFile(folder + kGoodPictureName,
            imaging_test::EncodeJpeg(imaging_test::Quadrants(kGoodPictureWidth, kGoodPictureHeight)));
  return files;
}

}  // namespace hostile_pictures
