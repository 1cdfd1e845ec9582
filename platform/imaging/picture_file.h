// Opening a picture file safely for any kind of folder entry: only regular files are opened
// (without blocking, so a FIFO or a device never stalls the caller), and the format is
// recognised from the first and last bytes before anything more is read. The open file can
// then be read whole, or a piece at a time by a decoder that streams it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_format.h"

namespace platform::imaging {

// No picture file is read beyond this size (a picture at the pixel limit, uncompressed).
constexpr std::uint64_t kMaxPictureFileBytes = 1ull << 30;

// An open regular file whose bytes are a picture format the kit decodes. Closed with the object.
class PictureFile {
 public:
  PictureFile() = default;
  ~PictureFile();
  PictureFile(PictureFile&& other) noexcept;
  PictureFile& operator=(PictureFile&& other) noexcept;
  // A copy reads the same file through a descriptor of its own (closed when the copy cannot
  // have one).
  PictureFile(const PictureFile& other);
  PictureFile& operator=(const PictureFile& other);

  // False (with a reason) for a missing or unreadable file, anything but a regular file, a file
  // whose bytes are no picture format the kit decodes, or one above the size limit.
  bool Open(const char* path, std::string& error);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  PictureFormat Format() const { return format_; }
  // The size when it was opened; reads never go past it.
  std::uint64_t Size() const { return size_; }
  // Reads up to `count` bytes at `offset`: the number read (0 at the end), or -1 with errno.
  long long ReadAt(std::uint8_t* out, std::size_t count, std::uint64_t offset) const;
  // Reads the whole file (the bytes kept count against the current decode budget). A file that
  // shrank since it was opened gives what is left.
  bool ReadWhole(PictureBytes& bytes, std::string& error) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  PictureFormat format_ = PictureFormat::Unknown;
};

// Open and ReadWhole in one step.
bool ReadPictureFile(const char* path, PictureBytes& bytes, std::string& error);

}  // namespace platform::imaging
