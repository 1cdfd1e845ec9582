// HEIF and HEIC pictures (phone photographs) through libheif, with libde265 decoding the HEVC
// tiles: the primary picture, which libheif turns by the file's own rotation and mirror boxes
// (those, not the EXIF block, say how a HEIF picture stands). libde265 decodes inside calls that
// never ask whether to go on and has a history of faults on damaged streams, so the decode runs
// in a child process (child_decode.h) that ends with the CPU budget.
#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/imaging/child_decode.h"
#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/iso_media.h"

namespace platform::imaging {
namespace {

struct ContextCloser {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleCloser {
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageCloser {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsCloser {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

bool CopyRgbaAsBgra(const std::uint8_t* rgba, int stride, DecodedImage& out) {
  bool translucent = false;
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* to = out.bgra.data() + static_cast<std::size_t>(y) * out.width * 4;
    for (int x = 0; x < out.width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
      translucent = translucent || from[3] != 0xFF;
    }
  }
  return translucent;
}

// In the decoding child.
bool DecodeHeifHere(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  std::unique_ptr<heif_context, ContextCloser> context(heif_context_alloc());
  if (!context) {
    error = "cannot start libheif";
    return false;
  }
  heif_context_set_maximum_image_size_limit(context.get(), 1 << 20);
  heif_context_set_max_decoding_threads(context.get(), 0);
  heif_image_handle* primary = nullptr;
  if (heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr).code != heif_error_Ok ||
      heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || !primary) {
    error = "bad HEIF data";
    return false;
  }
  std::unique_ptr<heif_image_handle, HandleCloser> handle(primary);
  // The size after the file's transformations; the decoder's planes hold the same pixels.
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0 || !AcceptableSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    error = width <= 0 || height <= 0 ? "bad HEIF data" : "picture too large";
    return false;
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  // libde265's planes and libheif's RGBA picture (up to 16 bits a sample each), then ours.
  if (!budget.Reserve(pixels * 16) || !budget.Reserve(pixels * 4)) {
    error = budget.Reason();
    return false;
  }
  std::unique_ptr<heif_decoding_options, OptionsCloser> options(heif_decoding_options_alloc());
  if (!options) {
    error = "cannot start libheif";
    return false;
  }
  heif_image* decoded = nullptr;
  if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get()).code !=
          heif_error_Ok ||
      !decoded) {
    error = budget.Exceeded() ? budget.Reason() : "bad HEIF data";
    return false;
  }
  std::unique_ptr<heif_image, ImageCloser> image(decoded);
  int stride = 0;
  const std::uint8_t* rgba = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!rgba || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height || stride < width * 4) {
    error = "bad HEIF data";
    return false;
  }
  out.width = width;
  out.height = height;
  out.bgra.resize(static_cast<std::size_t>(pixels) * 4);
  out.hasAlpha = CopyRgbaAsBgra(rgba, stride, out);
  return true;
}

}  // namespace

bool DecodeHeif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  if (!data || IsoMediaKind(data, size) != IsoMedia::Heif) {
    error = "not a HEIF picture";
    return false;
  }
  return DecodeInChild([&](DecodedImage& image, std::string& reason) { return DecodeHeifHere(data, size, image, reason); },
                       "HEIF", out, error);
}

}  // namespace platform::imaging
