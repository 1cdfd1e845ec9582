// SVG pictures through librsvg, drawn at the size of the screen: the largest size of the
// document's own proportions that fits the screen (the whole screen when it states none). The
// width and height the file asks for only give those proportions, so a hostile file cannot ask
// for a huge raster. librsvg can take very long on a hostile file (deep filter chains, huge
// blurs) inside one call, so it draws in a child process (child_decode.h) that ends with the
// CPU budget. Without a base address librsvg loads nothing from outside the file.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/imaging/child_decode.h"
#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/iso_media.h"

namespace platform::imaging {
namespace {

struct ObjectCloser {
  void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceCloser {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextCloser {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// The document's proportions (width over height) from its size or its view box; 0 when it
// states neither.
double DocumentAspect(RsvgHandle* handle) {
  double width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0 &&
      std::isfinite(width / height)) {
    return width / height;
  }
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength ignoredWidth{}, ignoredHeight{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &ignoredWidth, &hasHeight, &ignoredHeight, &hasViewBox,
                                       &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0 && std::isfinite(viewBox.width / viewBox.height)) {
    return viewBox.width / viewBox.height;
  }
  return 0;
}

// The size to draw at: the target, narrowed on one side to the document's proportions.
void FitTo(double aspect, int targetWidth, int targetHeight, int& width, int& height) {
  width = targetWidth;
  height = targetHeight;
  if (aspect <= 0) return;
  if (aspect * targetHeight <= targetWidth) {
    width = std::max(1, static_cast<int>(std::lround(aspect * targetHeight)));
  } else {
    height = std::max(1, static_cast<int>(std::lround(targetWidth / aspect)));
  }
}

// Cairo's premultiplied pixels (B, G, R, A in memory on this little-endian machine) to ours.
bool Unpremultiply(const std::uint8_t* surface, int stride, DecodedImage& out) {
  bool translucent = false;
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* from = surface + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* to = out.bgra.data() + static_cast<std::size_t>(y) * out.width * 4;
    for (int x = 0; x < out.width; ++x, from += 4, to += 4) {
      const unsigned alpha = from[3];
      for (int c = 0; c < 3; ++c) to[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>((from[c] * 255u + alpha / 2) / alpha);
      to[3] = static_cast<std::uint8_t>(alpha);
      translucent = translucent || alpha != 0xFF;
    }
  }
  return translucent;
}

// In the drawing child.
bool DrawSvgHere(const std::uint8_t* data, std::size_t size, int targetWidth, int targetHeight, DecodedImage& out,
                 std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  GError* failure = nullptr;
  std::unique_ptr<RsvgHandle, ObjectCloser> handle(rsvg_handle_new_from_data(data, size, &failure));
  if (failure) g_error_free(failure);
  if (!handle) {
    error = "bad SVG data";
    return false;
  }
  FitTo(DocumentAspect(handle.get()), targetWidth, targetHeight, out.width, out.height);
  const std::uint64_t pixels = static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height);
  // Cairo's surface and our picture.
  if (!budget.Reserve(pixels * 4) || !budget.Reserve(pixels * 4)) {
    error = budget.Reason();
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceCloser> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    error = "out of memory";
    return false;
  }
  std::unique_ptr<cairo_t, ContextCloser> context(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(out.width), static_cast<double>(out.height)};
  const bool drawn = rsvg_handle_render_document(handle.get(), context.get(), &viewport, &failure);
  if (failure) g_error_free(failure);
  if (!drawn) {
    error = "bad SVG data";
    return false;
  }
  cairo_surface_flush(surface.get());
  out.bgra.resize(static_cast<std::size_t>(pixels) * 4);
  out.hasAlpha = Unpremultiply(cairo_image_surface_get_data(surface.get()), cairo_image_surface_get_stride(surface.get()), out);
  return true;
}

}  // namespace

bool DecodeSvgAt(const std::uint8_t* data, std::size_t size, int width, int height, DecodedImage& out,
                 std::string& error) {
  if (!data || !LooksLikeSvg(data, size)) {
    error = "not an SVG picture";
    return false;
  }
  if (!AcceptableSize(width > 0 ? static_cast<std::uint64_t>(width) : 0, height > 0 ? static_cast<std::uint64_t>(height) : 0)) {
    error = "picture too large";
    return false;
  }
  return DecodeInChild(
      [&](DecodedImage& image, std::string& reason) { return DrawSvgHere(data, size, width, height, image, reason); },
      "SVG", out, error);
}

}  // namespace platform::imaging
