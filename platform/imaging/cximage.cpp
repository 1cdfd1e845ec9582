#include "platform/imaging/cximage.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <new>
#include <utility>

#include "platform/imaging/jpeg_decoder.h"
#include "platform/imaging/picture_file.h"
#include "platform/imaging/resampler.h"

using platform::imaging::DecodedImage;
using platform::imaging::PictureFormat;

namespace {

platform::imaging::BgraView ViewOf(const DecodedImage& image) {
  return {image.bgra.data(), image.width, image.height, static_cast<long>(image.width) * 4};
}

platform::gdi::BgraPixels PixelsOf(const std::uint8_t* bits, int width, int height) {
  return {bits, width, height, static_cast<long>(width) * 4};
}

int ClampToInt(long value) { return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)); }

// The part of [position, position + extent) inside [0, limit), relative to position.
bool VisibleSpan(long position, long extent, int limit, int& first, int& count) {
  const long long from = std::max<long long>(position, 0);
  const long long to = std::min<long long>(static_cast<long long>(position) + extent, limit);
  if (to <= from) return false;
  first = static_cast<int>(from - position);
  count = static_cast<int>(to - from);
  return true;
}

}  // namespace

CxImage::CxImage(const char* path) { Load(path); }

void CxImage::Destroy() {
  type_ = PictureFormat::Unknown;
  width_ = height_ = 0;
  pixels_ = DecodedImage{};
  pendingJpeg_ = {};
}

bool CxImage::Fail(std::string reason) {
  Destroy();
  error_ = std::move(reason);
  return false;
}

bool CxImage::Load(const char* path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!platform::imaging::ReadPictureFile(path, bytes, error)) return Fail(std::move(error));
  return DecodeBytes(std::move(bytes));
}

bool CxImage::Decode(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0) return Fail("no data");
  try {
    return DecodeBytes(std::vector<std::uint8_t>(data, data + size));
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
}

bool CxImage::DecodeBytes(std::vector<std::uint8_t>&& bytes) {
  Destroy();
  const PictureFormat format = platform::imaging::DetectPictureFormat(bytes.data(), bytes.size());
  std::string error;
  if (format == PictureFormat::Jpeg) {
    platform::imaging::JpegInfo info;
    if (!platform::imaging::ReadJpegInfo(bytes.data(), bytes.size(), info, error)) return Fail(std::move(error));
    type_ = format;
    width_ = info.width;
    height_ = info.height;
    pendingJpeg_ = std::move(bytes);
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
    if (!decoder(bytes.data(), bytes.size(), image, error)) return Fail(std::move(error));
  } catch (const std::exception& fault) {
    return Fail(fault.what());
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return Fail("decoder answered an inconsistent picture");
  }
  type_ = format;
  width_ = image.width;
  height_ = image.height;
  pixels_ = std::move(image);
  error_.clear();
  return true;
}

bool CxImage::DecodePending(int reduction, DecodedImage& out) {
  std::string error;
  try {
    if (platform::imaging::DecodeJpegReduced(pendingJpeg_.data(), pendingJpeg_.size(), reduction, out, error)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return Fail(std::move(error));
}

const DecodedImage* CxImage::PixelsFor(long targetWidth, long targetHeight, DecodedImage& scratch) {
  if (pendingJpeg_.empty()) return &pixels_;
  const int reduction = platform::imaging::ChooseJpegReduction(
      width_, height_, static_cast<int>(std::min<long>(targetWidth, INT_MAX)),
      static_cast<int>(std::min<long>(targetHeight, INT_MAX)));
  if (reduction > 1) return DecodePending(reduction, scratch) ? &scratch : nullptr;
  if (!DecodePending(1, pixels_)) return nullptr;
  pendingJpeg_ = {};
  return &pixels_;
}

bool CxImage::Resample(long newWidth, long newHeight, int mode) {
  if (!IsValid()) return false;
  if (mode != 0) {
    error_ = "unsupported resampling mode";
    return false;
  }
  if (newWidth <= 0 || newHeight <= 0 || !platform::imaging::AcceptableSize(newWidth, newHeight)) {
    error_ = "unacceptable size";
    return false;
  }
  if (newWidth == width_ && newHeight == height_) return true;
  DecodedImage scratch;
  const DecodedImage* source = PixelsFor(newWidth, newHeight, scratch);
  if (!source) return false;
  DecodedImage result;
  if (source->width == newWidth && source->height == newHeight) {
    result = std::move(scratch);
  } else {
    try {
      result.bgra.resize(static_cast<std::size_t>(newWidth) * newHeight * 4);
    } catch (const std::bad_alloc&) {
      error_ = "out of memory";
      return false;
    }
    result.width = static_cast<int>(newWidth);
    result.height = static_cast<int>(newHeight);
    result.hasAlpha = source->hasAlpha;
    platform::imaging::ResampleBgra(ViewOf(*source), result.width, result.height,
                                    {0, 0, result.width, result.height}, result.bgra.data(), newWidth * 4);
  }
  pixels_ = std::move(result);
  pendingJpeg_ = {};
  width_ = pixels_.width;
  height_ = pixels_.height;
  error_.clear();
  return true;
}

bool CxImage::Draw(HDC dc, long x, long y) {
  if (!IsValid()) return false;
  DecodedImage unused;
  const DecodedImage* pixels = PixelsFor(width_, height_, unused);
  if (!pixels) return false;
  const auto alpha = pixels->hasAlpha ? platform::gdi::AlphaMode::Blend : platform::gdi::AlphaMode::Ignore;
  return platform::gdi::DrawBgraPixels(dc, ClampToInt(x), ClampToInt(y),
                                       PixelsOf(pixels->bgra.data(), pixels->width, pixels->height), alpha);
}

bool CxImage::Stretch(HDC dc, const RECT& rect, DWORD rop) {
  return Stretch(dc, rect.left, rect.top, static_cast<long>(rect.right) - rect.left,
                 static_cast<long>(rect.bottom) - rect.top, rop);
}

bool CxImage::Stretch(HDC dc, long x, long y, long width, long height, DWORD rop) {
  if (!IsValid() || rop != SRCCOPY || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return false;
  if (width == width_ && height == height_) return Draw(dc, x, y);
  platform::gdi::PixelMemory memory;
  if (!platform::gdi::GetDCMemory(dc, memory)) return false;
  platform::imaging::ResampleWindow window;
  if (!VisibleSpan(x, width, memory.width, window.x, window.width) ||
      !VisibleSpan(y, height, memory.height, window.y, window.height)) {
    return true;  // nothing of it is visible
  }
  DecodedImage scratch;
  const DecodedImage* source = PixelsFor(width, height, scratch);
  if (!source) return false;
  std::vector<std::uint8_t> visible;
  try {
    visible.resize(static_cast<std::size_t>(window.width) * window.height * 4);
  } catch (const std::bad_alloc&) {
    error_ = "out of memory";
    return false;
  }
  platform::imaging::ResampleBgra(ViewOf(*source), static_cast<int>(width), static_cast<int>(height), window,
                                  visible.data(), static_cast<long>(window.width) * 4);
  const auto alpha = source->hasAlpha ? platform::gdi::AlphaMode::Blend : platform::gdi::AlphaMode::Ignore;
  return platform::gdi::DrawBgraPixels(dc, static_cast<int>(x + window.x), static_cast<int>(y + window.y),
                                       PixelsOf(visible.data(), window.width, window.height), alpha);
}
