/*
 * Holds one picture either as decoded BGRA pixels or, for an upright JPEG or PNG, as its undecoded
 * source with only the size read from the header. Loading chooses between the two. Drawing at the
 * picture's own size decodes the source once and keeps the pixels, while stretching decodes
 * straight into the visible part and leaves the source in place. Resampling replaces the picture
 * with the scaled one. A failed load or decode empties the object and leaves the reason in error_.
 */
#include "platform/imaging/cximage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/jpeg_decoder.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/picture_file.h"
#include "platform/imaging/png_decoder.h"
#include "platform/imaging/resampler.h"
#include "platform/imaging/row_sink.h"

using platform::imaging::DecodedImage;
using platform::imaging::PictureBytes;
using platform::imaging::PictureFormat;

namespace {

// Rows are packed without padding, so the pitch is four bytes a pixel. The result only points at
// the bits, which must outlive it.
platform::gdi::BgraPixels PixelsOf(const std::uint8_t* bits, int width, int height) {
  return {bits, width, height, static_cast<long>(width) * 4};
}

platform::gdi::AlphaMode AlphaModeOf(bool hasAlpha) {
  return hasAlpha ? platform::gdi::AlphaMode::Blend : platform::gdi::AlphaMode::Ignore;
}

// A copy of a loaded picture whose file could not be opened again for it has neither pixels nor
// a stream to decode.
constexpr const char* kNoPixels = "the picture's file could not be kept open";

int ClampToInt(long value) { return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)); }

// The part of [position, position + extent) inside [0, limit), relative to position.
bool VisibleSpan(long position, long extent, int limit, int& first, int& count) {
  // For position -30, extent 100 and limit 50, the visible range is 0 to 50, which gives first 30
  // and count 50.
  const long long from = std::max<long long>(position, 0);
  const long long to = std::min<long long>(static_cast<long long>(position) + extent, limit);
  // An empty overlap leaves first and count unset, so callers must not read them after false.
  if (to <= from) return false;
  first = static_cast<int>(from - position);
  count = static_cast<int>(to - from);
  return true;
}

// Reads the header of a format decoded lazily; false (with a reason) for a broken file.
bool ReadLazyHeader(PictureFormat format, const PictureBytes& bytes, int& width, int& height, std::string& error) {
  // Only JPEG and PNG take the lazy path, so whatever is not JPEG here is read as PNG.
  if (format == PictureFormat::Jpeg) {
    platform::imaging::JpegInfo info;
    if (!platform::imaging::ReadJpegInfo(bytes.data(), bytes.size(), info, error)) return false;
    width = info.width;
    height = info.height;
    return true;
  }
  platform::imaging::PngInfo info;
  if (!platform::imaging::ReadPngInfo(bytes.data(), bytes.size(), info, error)) return false;
  width = info.width;
  height = info.height;
  return true;
}

}  // namespace

CxImage::CxImage(const char* path) { Load(path); }

// Leaves error_ and source_ alone, so the failure paths can still name the picture and set their
// reason afterwards.
void CxImage::Destroy() {
  type_ = PictureFormat::Unknown;
  width_ = height_ = 0;
  pixels_ = DecodedImage{};
  DropPending();
}

// A pending source is either bytes in memory or an open file; both are released, whichever was in
// use.
void CxImage::DropPending() {
  pending_ = PictureBytes{};
  pendingFile_.Close();
}

// Answers false in every case, so a caller can clear the picture, record the reason and return in
// one statement.
bool CxImage::Fail(std::string reason) {
  Destroy();
  error_ = std::move(reason);
  return false;
}

// Only an exceeded budget is reported on stderr; other failures are left to error_. A picture
// decoded from memory has no path and is called "picture".
bool CxImage::FailDecode(std::string reason, const platform::imaging::DecodeBudget& budget) {
  if (budget.Exceeded()) {
    std::fprintf(stderr, "vellora: %s: skipped, %s\n", source_.empty() ? "picture" : source_.c_str(),
                 budget.Reason().c_str());
  }
  return Fail(std::move(reason));
}

bool CxImage::Load(const char* path) {
  // Set before anything can fail, since FailDecode names the picture by it.
  source_ = path ? path : "";
  platform::imaging::DecodeBudgetScope budgetScope;
  platform::imaging::PictureFile file;
  std::string error;
  if (!file.Open(path, error)) return FailDecode(std::move(error), budgetScope.Budget());
  // An upright JPEG stays on disk: its header gives the size and the open file is kept for
  // decoding later. Other pictures, including a JPEG that needs turning, are read whole.
  if (file.Format() == PictureFormat::Jpeg && JpegFileOrientation(file) == platform::imaging::kUprightOrientation) {
    Destroy();
    platform::imaging::JpegInfo info;
    if (!platform::imaging::ReadJpegInfo(file, info, error)) return FailDecode(std::move(error), budgetScope.Budget());
    type_ = PictureFormat::Jpeg;
    width_ = info.width;
    height_ = info.height;
    pendingFile_ = std::move(file);
    error_.clear();
    return true;
  }
  PictureBytes bytes;
  if (!file.ReadWhole(bytes, error)) return FailDecode(std::move(error), budgetScope.Budget());
  return DecodeBytes(std::move(bytes));
}

int CxImage::JpegFileOrientation(const platform::imaging::PictureFile& file) const {
  // With upright_ off the file's orientation is ignored, so the picture counts as upright and can
  // be decoded lazily.
  if (!upright_) return platform::imaging::kUprightOrientation;
  // The EXIF segment comes first and is at most 64 KiB.
  std::vector<std::uint8_t> head(70 * 1024);
  const long long got = file.ReadAt(head.data(), head.size(), 0);
  return got > 0 ? platform::imaging::JpegExifOrientation(head.data(), static_cast<std::size_t>(got))
                 : platform::imaging::kUprightOrientation;
}

bool CxImage::Decode(const std::uint8_t* data, std::size_t size) {
  source_.clear();
  if (!data || size == 0) return Fail("no data");
  try {
    // The data is copied, so a picture left pending does not depend on the caller's buffer.
    return DecodeBytes(PictureBytes(data, data + size));
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
}

bool CxImage::DecodeBytes(PictureBytes&& bytes) {
  platform::imaging::DecodeBudgetScope budgetScope;
  // The former picture goes before the new one is examined, so a failure below never leaves the
  // old one showing.
  Destroy();
  const PictureFormat format = platform::imaging::DetectPictureFormat(bytes.data(), bytes.size());
  std::string error;
  // A decoder may turn the picture itself, as the AVIF one does, so this asks only for the turn
  // still to be made afterwards.
  const int orientation = upright_ ? platform::imaging::OrientationLeftAfterDecoding(format, bytes.data(), bytes.size())
                                   : platform::imaging::kUprightOrientation;
  // Decoding from the pending source has no step that turns the picture, so a JPEG or PNG that
  // needs turning is decoded at once below.
  if ((format == PictureFormat::Jpeg || format == PictureFormat::Png) &&
      orientation == platform::imaging::kUprightOrientation) {
    int width = 0, height = 0;
    if (!ReadLazyHeader(format, bytes, width, height, error)) return FailDecode(std::move(error), budgetScope.Budget());
    type_ = format;
    width_ = width;
    height_ = height;
    pending_ = std::move(bytes);
    error_.clear();
    return true;
  }
  const platform::imaging::DecodeFunction decoder = platform::imaging::DecoderFor(format);
  if (!decoder) {
    return Fail(format == PictureFormat::Unknown
                    ? std::string("unknown picture format")
                    : std::string(platform::imaging::PictureFormatName(format)) + " pictures are not decoded");
  }
  DecodedImage image;
  try {
    if (!decoder(bytes.data(), bytes.size(), image, error)) return FailDecode(std::move(error), budgetScope.Budget());
  } catch (const std::exception& fault) {
    return Fail(fault.what());
  }
  // Drawing and resampling walk the buffer by width and height alone, so the size must match
  // exactly: 3 by 2 pixels need 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return Fail("decoder answered an inconsistent picture");
  }
  if (!platform::imaging::ApplyOrientation(image, orientation, error)) {
    return FailDecode(std::move(error), budgetScope.Budget());
  }
  // The size is taken after the orientation is applied, because a quarter turn exchanges width and
  // height.
  type_ = format;
  width_ = image.width;
  height_ = image.height;
  pixels_ = std::move(image);
  error_.clear();
  return true;
}

// Feeds the pending source to the sink row by row. The target size only guides the JPEG reduction;
// a PNG ignores it. On failure the picture and its source are dropped, so a second try finds
// nothing to decode.
bool CxImage::DecodePendingInto(long targetWidth, long targetHeight, platform::imaging::RowSink& sink) {
  // The file's bytes are kept for the decode, so they count against it.
  platform::imaging::DecodeBudgetScope budgetScope;
  budgetScope.Budget().Reserve(pending_.size());
  std::string error;
  bool decoded = false;
  try {
    if (type_ == PictureFormat::Jpeg) {
      // A JPEG can be decoded at a reduced scale when the target is small, so the sink may receive
      // fewer and shorter rows than width_ and height_ suggest.
      const int reduction = platform::imaging::ChooseJpegReduction(
          width_, height_, static_cast<int>(std::min<long>(targetWidth, INT_MAX)),
          static_cast<int>(std::min<long>(targetHeight, INT_MAX)));
      decoded = pendingFile_.IsOpen()
                    ? platform::imaging::DecodeJpegRows(pendingFile_, reduction, sink, error)
                    : platform::imaging::DecodeJpegRows(pending_.data(), pending_.size(), reduction, sink, error);
    } else {
      decoded = platform::imaging::DecodePngRows(pending_.data(), pending_.size(), sink, error);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return decoded || FailDecode(std::move(error), budgetScope.Budget());
}

bool CxImage::DecodePendingWhole() {
  platform::imaging::ImageSink sink;
  if (!DecodePendingInto(width_, height_, sink)) return false;
  DecodedImage image;
  // The pixels must match the size announced from the header, which callers may already have used
  // for their layout.
  if (!sink.Finish(image) || image.width != width_ || image.height != height_) return Fail("picture rows missing");
  pixels_ = std::move(image);
  // The source is released only once the pixels are in place; from here on the picture is drawn
  // from pixels_.
  DropPending();
  return true;
}

// The target size is that of the whole scaled picture; the window is the part of it written to
// out, which must hold windowWidth * windowHeight * 4 bytes. A pending source stays pending after
// success, so each call decodes it again.
bool CxImage::ResampleInto(int targetWidth, int targetHeight, int windowX, int windowY, int windowWidth,
                           int windowHeight, std::uint8_t* out, bool& hasAlpha) {
  const platform::imaging::ResampleWindow window{windowX, windowY, windowWidth, windowHeight};
  const long pitch = static_cast<long>(windowWidth) * 4;
  if (!Pending()) {
    if (pixels_.bgra.empty()) return Fail(kNoPixels);
    platform::imaging::ResampleBgra({pixels_.bgra.data(), pixels_.width, pixels_.height, pixels_.width * 4L},
                                    targetWidth, targetHeight, window, out, pitch);
    hasAlpha = pixels_.hasAlpha;
    return true;
  }
  platform::imaging::ResamplingSink sink(targetWidth, targetHeight, window, out, pitch);
  if (!DecodePendingInto(targetWidth, targetHeight, sink)) return false;
  if (!sink.Complete()) return Fail("picture rows missing");
  // The pixels are scanned only if the source may have alpha, and only inside the window, so an
  // opaque part of a translucent picture is drawn without blending.
  hasAlpha = sink.MayHaveAlpha() &&
             platform::imaging::AnyTranslucentPixel(out, static_cast<std::size_t>(windowHeight) * pitch);
  return true;
}

bool CxImage::Resample(long newWidth, long newHeight, int mode) {
  if (!IsValid()) return false;
  // A refused mode or size sets error_ but keeps the picture, unlike a failed decode, which drops
  // it.
  if (mode != 0) {
    error_ = "unsupported resampling mode";
    return false;
  }
  if (newWidth <= 0 || newHeight <= 0 || !platform::imaging::AcceptableSize(newWidth, newHeight)) {
    error_ = "unacceptable size";
    return false;
  }
  // The size already fits, so a pending source stays undecoded.
  if (newWidth == width_ && newHeight == height_) return true;
  platform::imaging::DecodeBudgetScope budgetScope;
  const std::uint64_t resultBytes = static_cast<std::uint64_t>(newWidth) * newHeight * 4;
  // The result counts against the same budget as the decode that fills it: 1000 by 500 pixels take
  // 2,000,000 bytes.
  if (Pending() && !budgetScope.Budget().Reserve(resultBytes)) {
    return FailDecode(budgetScope.Budget().Reason(), budgetScope.Budget());
  }
  DecodedImage result;
  try {
    result.bgra.resize(static_cast<std::size_t>(newWidth) * newHeight * 4);
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  result.width = static_cast<int>(newWidth);
  result.height = static_cast<int>(newHeight);
  // The scaled pixels go to a separate buffer because the present ones are still being read.
  if (!ResampleInto(result.width, result.height, 0, 0, result.width, result.height, result.bgra.data(),
                    result.hasAlpha)) {
    return false;
  }
  pixels_ = std::move(result);
  DropPending();
  width_ = pixels_.width;
  height_ = pixels_.height;
  error_.clear();
  return true;
}

bool CxImage::Draw(HDC dc, long x, long y) {
  if (!IsValid()) return false;
  // The first draw pays for the whole decode; later ones reuse the pixels.
  if (Pending() && !DecodePendingWhole()) return false;
  if (pixels_.bgra.empty()) return Fail(kNoPixels);
  return platform::gdi::DrawBgraPixels(dc, ClampToInt(x), ClampToInt(y),
                                       PixelsOf(pixels_.bgra.data(), pixels_.width, pixels_.height),
                                       AlphaModeOf(pixels_.hasAlpha));
}

bool CxImage::Stretch(HDC dc, const RECT& rect, DWORD rop) {
  // The edges are widened to long before subtracting. A rectangle with its edges reversed gives a
  // negative size, which the overload below refuses.
  return Stretch(dc, rect.left, rect.top, static_cast<long>(rect.right) - rect.left,
                 static_cast<long>(rect.bottom) - rect.top, rop);
}

bool CxImage::Stretch(HDC dc, long x, long y, long width, long height, DWORD rop) {
  if (!IsValid() || rop != SRCCOPY || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return false;
  // No scaling is needed at the picture's own size, and Draw keeps the decoded pixels for the next
  // time.
  if (width == width_ && height == height_) return Draw(dc, x, y);
  platform::gdi::PixelMemory memory;
  if (!platform::gdi::GetDCMemory(dc, memory)) return false;
  int windowX, windowY, windowWidth, windowHeight;
  // Only the part that falls on the target is resampled. A picture stretched to 400 wide at x =
  // -100 on a surface 200 wide gives windowX 100 and windowWidth 200.
  if (!VisibleSpan(x, width, memory.width, windowX, windowWidth) ||
      !VisibleSpan(y, height, memory.height, windowY, windowHeight)) {
    return true;  // nothing of it is visible
  }
  PictureBytes visible;
  try {
    visible.resize(static_cast<std::size_t>(windowWidth) * windowHeight * 4);
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  bool hasAlpha = false;
  if (!ResampleInto(static_cast<int>(width), static_cast<int>(height), windowX, windowY, windowWidth, windowHeight,
                    visible.data(), hasAlpha)) {
    return false;
  }
  // The window's offset is added back to place the part: with x = -100 and windowX 100 it lands at
  // 0.
  return platform::gdi::DrawBgraPixels(dc, ClampToInt(x + windowX), ClampToInt(y + windowY),
                                       PixelsOf(visible.data(), windowWidth, windowHeight), AlphaModeOf(hasAlpha));
}
