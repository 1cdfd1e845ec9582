// TIFF through libtiff, read from memory through client procedures. The first image of the
// file is read as RGBA by libtiff's general reader, which handles every photometric
// interpretation and compression libtiff knows. Messages go to handlers of this one file only.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/orientation.h"

namespace platform::imaging {
namespace {


struct MemoryFile {
  const std::uint8_t* data;
  std::uint64_t size;
  std::uint64_t offset;
};

tmsize_t ReadFile(thandle_t handle, void* out, tmsize_t count) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (count <= 0 || file->offset >= file->size) return 0;
  const std::uint64_t available = file->size - file->offset;
  const std::uint64_t n = std::min<std::uint64_t>(available, static_cast<std::uint64_t>(count));
  std::memcpy(out, file->data + file->offset, n);
  file->offset += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteFile(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekFile(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->offset;
  if (whence == SEEK_END) base = file->size;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  file->offset = base + offset;
  return file->offset;
}

int CloseFile(thandle_t) { return 0; }
toff_t FileSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
// libtiff maps files read-only (PROT_READ) and never writes into the mapping, so the caller's
// bytes serve as the mapping. Strips and tiles are then read in place, without copies.
int MapFile(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<MemoryFile*>(handle);
  *base = const_cast<std::uint8_t*>(file->data);
  *size = file->size;
  return 1;
}
void UnmapFile(thandle_t, void*, toff_t) {}

struct Messages {
  char lastError[256];
};

int OnError(TIFF*, void* userData, const char*, const char* format, va_list arguments) {
  auto* messages = static_cast<Messages*>(userData);
  std::vsnprintf(messages->lastError, sizeof messages->lastError, format, arguments);
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// libtiff's largest single allocation (a strip or a tile) is what the budget has left.
std::unique_ptr<TIFF, TiffCloser> OpenInMemory(MemoryFile& file, Messages& messages, const DecodeBudget& budget) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  const std::uint64_t largest = std::min<std::uint64_t>(budget.Remaining(), static_cast<std::uint64_t>(INT64_MAX));
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::max<std::uint64_t>(largest, 1)));
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, nullptr);
  TIFF* tiff = TIFFClientOpenExt("picture", "r", &file, ReadFile, WriteFile, SeekFile, CloseFile, FileSize, MapFile,
                                 UnmapFile, options);
  TIFFOpenOptionsFree(options);
  return std::unique_ptr<TIFF, TiffCloser>(tiff);
}

// libtiff hands out alpha premultiplied; pictures carry it straight.
std::uint8_t Unpremultiply(unsigned colour, unsigned alpha) {
  const unsigned value = (colour * 255 + alpha / 2) / alpha;
  return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

// libtiff's raster holds one 32-bit value per pixel, R in the lowest byte, then G, B, A;
// converted in place to B, G, R, A bytes.
bool RasterToBgra(std::uint8_t* pixels, std::size_t count) {
  bool translucent = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* pixel = pixels + 4 * i;
    std::uint32_t p;
    std::memcpy(&p, pixel, 4);
    const unsigned r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
    if (a == 255) {
      pixel[0] = static_cast<std::uint8_t>(b);
      pixel[1] = static_cast<std::uint8_t>(g);
      pixel[2] = static_cast<std::uint8_t>(r);
    } else {
      translucent = true;
      pixel[0] = a ? Unpremultiply(b, a) : 0;
      pixel[1] = a ? Unpremultiply(g, a) : 0;
      pixel[2] = a ? Unpremultiply(r, a) : 0;
    }
    pixel[3] = static_cast<std::uint8_t>(a);
  }
  return translucent;
}

// The largest strip or tile libtiff reads at once, decoded.
std::uint64_t LargestBlockBytes(TIFF* tiff) {
  return TIFFIsTiled(tiff) ? static_cast<std::uint64_t>(TIFFTileSize64(tiff))
                           : static_cast<std::uint64_t>(TIFFStripSize64(tiff));
}

}  // namespace

bool DecodeTiff(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  if (!data || size < 8) {
    error = "not a TIFF stream";
    return false;
  }
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  MemoryFile file{data, size, 0};
  Messages messages{};
  auto tiff = OpenInMemory(file, messages, budget);
  if (!tiff) {
    error = std::string("bad TIFF header: ") + messages.lastError;
    return false;
  }
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
    error = "TIFF without a size";
    return false;
  }
  if (!AcceptableSize(width, height)) {
    error = "picture too large";
    return false;
  }
  char reason[1024] = "";
  if (!TIFFRGBAImageOK(tiff.get(), reason)) {
    error = std::string("unsupported TIFF: ") + reason;
    return false;
  }
  DecodedImage image;
  const std::size_t count = static_cast<std::size_t>(width) * height;
  // The raster, and one strip or tile that libtiff decodes into a buffer of its own.
  if (!budget.Reserve(static_cast<std::uint64_t>(count) * 4) || !budget.Reserve(LargestBlockBytes(tiff.get()))) {
    error = budget.Reason();
    return false;
  }
  try {
    image.bgra.resize(count * 4);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  // The picture's own buffer (aligned by operator new) serves as libtiff's raster.
  auto* raster = reinterpret_cast<std::uint32_t*>(image.bgra.data());
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1)) {
    error = std::string("bad TIFF data: ") + messages.lastError;
    return false;
  }
  image.hasAlpha = RasterToBgra(image.bgra.data(), count);
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  out = std::move(image);
  return true;
}

int TiffOrientationLeft(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 8) return kUprightOrientation;
  DecodeBudgetScope budgetScope;
  MemoryFile file{data, size, 0};
  Messages messages{};
  auto tiff = OpenInMemory(file, messages, budgetScope.Budget());
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation)) return kUprightOrientation;
  // libtiff's reader mirrors 5 (left-top) and 7 (right-bottom) like 1 and 3 (none, and both
  // ways), 6 (right-top) and 8 (left-bottom) like 2 and 4 (left to right, top to bottom); what
  // is left of each of them is a swap of rows and columns across one diagonal or the other.
  static constexpr int kLeft[9] = {1, 1, 1, 1, 1, 5, 7, 5, 7};
  return orientation <= 8 ? kLeft[orientation] : kUprightOrientation;
}

}  // namespace platform::imaging
