// The imaging kit: a picture decoded from a file or from memory, its format recognised from
// its bytes, that can be resampled in place and drawn into a device context.
//
// JPEG and PNG pictures are decoded lazily: loading reads and checks the header and the file's
// layout; the pixels are decoded when first needed. A JPEG file stays open until then and is
// read through a small buffer, never held whole. Resample and Stretch stream the decoded
// rows straight into the resampler, JPEG at the largest DCT reduction (1/2, 1/4, 1/8) that
// still leaves room for an area average to the target size, so a large photograph shown small
// never exists in memory at full size. Draw decodes in full. GetWidth and GetHeight always
// answer the picture's real size (after a Resample, the new size).
//
// Every decode runs within a budget of memory and CPU time (decode_budget.h); a file over it
// fails like a broken one, with one line on standard error naming the file and the limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/picture_file.h"
#include "platform/imaging/picture_format.h"

namespace platform::imaging {
class DecodeBudget;
class RowSink;
}

class CxImage {
 public:
  CxImage() = default;
  // Loads the file (see Load); IsValid tells whether that worked.
  explicit CxImage(const char* path);

  // Decodes a picture file, its format recognised from its bytes, whatever its name. On
  // failure the picture is empty and GetLastError says why.
  bool Load(const char* path);
  // The same from memory, for example a built-in JPEG resource (its bytes and size). The bytes
  // are copied where they are kept.
  bool Decode(const std::uint8_t* data, std::size_t size);

  // With `upright`, the pictures loaded from then on are turned by the orientation their files
  // store (EXIF in JPEG, TIFF and WebP files) before anything else, so phone photographs stand
  // upright. A turned JPEG is decoded in full rather than streamed. Off by default.
  void SetUpright(bool upright) { upright_ = upright; }

  bool IsValid() const { return width_ > 0; }
  DWORD GetWidth() const { return static_cast<DWORD>(width_); }
  DWORD GetHeight() const { return static_cast<DWORD>(height_); }
  platform::imaging::PictureFormat GetType() const { return type_; }
  // Why the last operation failed ("" after a success).
  const char* GetLastError() const { return error_.c_str(); }

  // Resamples the picture in place to newWidth x newHeight. Mode 0 (bilinear; a reduction
  // averages the area each new pixel covers) is the only mode. A failure leaves the picture as
  // it was, unless its pixels could not be decoded, which empties it.
  bool Resample(long newWidth, long newHeight, int mode = 0);
  // Draws the picture at its own size with its top left corner at (x, y). Pictures with alpha
  // are blended onto what the context holds.
  bool Draw(HDC dc, long x = 0, long y = 0);
  // Draws the picture scaled to the rectangle; SRCCOPY is the only raster operation. Only the
  // part of the rectangle inside the context's memory is computed.
  bool Stretch(HDC dc, const RECT& rect, DWORD rop = SRCCOPY);
  bool Stretch(HDC dc, long x, long y, long width, long height, DWORD rop = SRCCOPY);

  // Empties the picture.
  void Destroy();

 private:
  bool DecodeBytes(platform::imaging::PictureBytes&& bytes);
  // The EXIF orientation of the open JPEG file when pictures are turned upright (1 otherwise).
  int JpegFileOrientation(const platform::imaging::PictureFile& file) const;
  bool Fail(std::string reason);
  // Fail, and when the decode went over its budget, say so on standard error.
  bool FailDecode(std::string reason, const platform::imaging::DecodeBudget& budget);
  bool Pending() const { return !pending_.empty() || pendingFile_.IsOpen(); }
  // Forgets the undecoded stream once its pixels are decoded.
  void DropPending();
  // Decodes the pending picture into the sink, at the JPEG reduction that suits a target of
  // targetWidth x targetHeight. A failure empties the picture.
  bool DecodePendingInto(long targetWidth, long targetHeight, platform::imaging::RowSink& sink);
  // Decodes the pending picture in full.
  bool DecodePendingWhole();
  // Resamples the picture (decoded or pending) into `out`: the window of it at the target size.
  bool ResampleInto(int targetWidth, int targetHeight, int windowX, int windowY, int windowWidth, int windowHeight,
                    std::uint8_t* out, bool& hasAlpha);

  platform::imaging::PictureFormat type_ = platform::imaging::PictureFormat::Unknown;
  int width_ = 0;
  int height_ = 0;
  platform::imaging::DecodedImage pixels_;
  platform::imaging::PictureBytes pending_;  // a JPEG or PNG stream whose pixels are not decoded yet
  platform::imaging::PictureFile pendingFile_;  // or a JPEG file, open, whose pixels are not decoded yet
  std::string error_;
  std::string source_;  // the file last loaded, for messages ("" for pictures from memory)
  bool upright_ = false;
};
