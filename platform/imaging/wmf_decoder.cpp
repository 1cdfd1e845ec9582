// Windows metafiles (placeable ones and standard ones) through libwmf, drawn by its built-in
// raster device at the size the metafile's header gives (its units at 96 dots per inch). The
// metafile's background stays transparent where nothing was drawn.
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"

namespace platform::imaging {
namespace {

constexpr double kDotsPerInch = 96.0;
constexpr int kOpaqueGdAlpha = 0;
constexpr int kClearGdAlpha = 127;

// libwmf keeps process-wide state (its font library among it): one metafile at a time.
std::mutex g_libwmfLock;

struct ApiCloser {
  void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};
using Api = std::unique_ptr<wmfAPI, ApiCloser>;

// Called by libwmf while it plays the metafile; non-zero stops it.
int OnStatus(void* context, float) { return static_cast<DecodeBudget*>(context)->OutOfTime() ? 1 : 0; }

// libwmf's raster pixels: A (7 bits, 0 opaque), R, G, B from the high byte down.
void GdToBgra(const int* pixels, std::size_t count, std::uint8_t* out, bool& translucent) {
  translucent = false;
  for (std::size_t i = 0; i < count; ++i, out += 4) {
    const auto p = static_cast<std::uint32_t>(pixels[i]);
    const int gdAlpha = static_cast<int>((p >> 24) & 0x7F);
    out[0] = static_cast<std::uint8_t>(p & 0xFF);
    out[1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
    out[3] = static_cast<std::uint8_t>(gdAlpha == kOpaqueGdAlpha ? 255 : (kClearGdAlpha - gdAlpha) * 255 / kClearGdAlpha);
    translucent = translucent || out[3] != 255;
  }
}

bool Succeeded(wmfAPI* api, wmf_error_t result) { return result == wmf_E_None && api->err == wmf_E_None; }

}  // namespace

bool LooksLikeWmf(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kPlaceable[] = {0xD7, 0xCD, 0xC6, 0x9A};
  if (size >= 22 && std::memcmp(data, kPlaceable, sizeof kPlaceable) == 0) return true;
  // A standard header: in memory (1) or on disk (2), 9 words long, version 1 or 3.
  if (size < 18) return false;
  const unsigned type = data[0] | (data[1] << 8), headerWords = data[2] | (data[3] << 8);
  const unsigned version = data[4] | (data[5] << 8);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

bool DecodeWmf(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  if (!data || !LooksLikeWmf(data, size) || size > static_cast<std::size_t>(LONG_MAX)) {
    error = "not a metafile";
    return false;
  }
  std::lock_guard<std::mutex> lock(g_libwmfLock);
  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* created = nullptr;
  if (wmf_api_create(&created, flags, &options) != wmf_E_None || !created) {
    if (created) wmf_api_destroy(created);
    error = "cannot start libwmf";
    return false;
  }
  Api api(created);
  // libwmf only reads the bytes it is given.
  if (!Succeeded(api.get(), wmf_mem_open(api.get(), const_cast<unsigned char*>(data), static_cast<long>(size)))) {
    error = "bad metafile";
    return false;
  }
  wmf_status_function(api.get(), &budget, OnStatus);
  wmfD_Rect bounds{};
  unsigned int width = 0, height = 0;
  if (!Succeeded(api.get(), wmf_scan(api.get(), 0, &bounds)) ||
      !Succeeded(api.get(), wmf_display_size(api.get(), &width, &height, kDotsPerInch, kDotsPerInch))) {
    error = budget.Exceeded() ? budget.Reason() : "bad metafile";
    return false;
  }
  if (!std::isfinite(bounds.TL.x) || !std::isfinite(bounds.BR.x) || !AcceptableSize(width, height)) {
    error = "picture too large";
    return false;
  }
  // libwmf's raster and the picture.
  if (!budget.Reserve(static_cast<std::uint64_t>(width) * height * 4 * 2)) {
    error = budget.Reason();
    return false;
  }
  wmf_gd_t* device = WMF_GD_GetData(api.get());
  device->type = wmf_gd_image;
  device->width = width;
  device->height = height;
  device->bbox = bounds;
  if (!Succeeded(api.get(), wmf_play(api.get(), 0, &bounds)) || !device->gd_image) {
    error = budget.Exceeded() ? budget.Reason() : "bad metafile";
    return false;
  }
  const int* pixels = wmf_gd_image_pixels(device->gd_image);
  if (!pixels) {
    error = "bad metafile";
    return false;
  }
  DecodedImage image;
  try {
    image.bgra.resize(static_cast<std::size_t>(width) * height * 4);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  GdToBgra(pixels, static_cast<std::size_t>(width) * height, image.bgra.data(), image.hasAlpha);
  out = std::move(image);
  return true;
}

}  // namespace platform::imaging
