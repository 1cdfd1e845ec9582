// AVIF pictures through libavif, with dav1d decoding the AV1 frame: the primary picture (the
// first frame of a sequence), turned by the file's own rotation and mirror boxes. dav1d decodes
// a whole frame inside one call that never asks whether to go on, so the decode runs in a child
// process (child_decode.h) that ends with the CPU budget.
#include <avif/avif.h>

#include <memory>
#include <string>

#include "platform/imaging/child_decode.h"
#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/iso_media.h"
#include "platform/imaging/orientation.h"
#include "platform/imaging/row_sink.h"

namespace platform::imaging {
namespace {

struct DecoderCloser {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderCloser>;

// The orientation that the file's 'irot' and 'imir' boxes ask for.
int FileOrientation(const avifImage& image) {
  const bool turned = (image.transformFlags & AVIF_TRANSFORM_IROT) != 0;
  const bool mirrored = (image.transformFlags & AVIF_TRANSFORM_IMIR) != 0;
  // 'imir' mode 0 exchanges top and bottom, 1 left and right.
  return OrientationOfTransform(turned ? image.irot.angle : 0, mirrored, mirrored && image.imir.mode == 0);
}

// In the decoding child.
bool DecodeAvifHere(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  Decoder decoder(avifDecoderCreate());
  if (!decoder) {
    error = "cannot start libavif";
    return false;
  }
  decoder->maxThreads = 1;
  decoder->strictFlags = AVIF_STRICT_DISABLED;  // phones write files that bend the rules a little
  decoder->imageSizeLimit = static_cast<std::uint32_t>(std::min<std::uint64_t>(kMaxPicturePixels, AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
  decoder->imageDimensionLimit = 1u << 20;
  decoder->ignoreXMP = AVIF_TRUE;
  if (avifDecoderSetIOMemory(decoder.get(), data, size) != AVIF_RESULT_OK || avifDecoderParse(decoder.get()) != AVIF_RESULT_OK) {
    error = "bad AVIF data";
    return false;
  }
  const avifImage& header = *decoder->image;
  if (!AcceptableSize(header.width, header.height)) {
    error = "picture too large";
    return false;
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(header.width) * header.height;
  // dav1d's frame (up to 16 bits a sample, alpha in a frame of its own) besides our picture.
  if (!budget.Reserve(pixels * 8) || !budget.Reserve(pixels * 4)) {
    error = budget.Reason();
    return false;
  }
  if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK) {
    error = budget.Exceeded() ? budget.Reason() : "bad AVIF data";
    return false;
  }
  avifImage* image = decoder->image;
  if (image->width != header.width || image->height != header.height) {
    error = "bad AVIF data";
    return false;
  }
  out.width = static_cast<int>(image->width);
  out.height = static_cast<int>(image->height);
  out.bgra.resize(static_cast<std::size_t>(pixels) * 4);
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image);
  rgb.format = AVIF_RGB_FORMAT_BGRA;
  rgb.depth = 8;
  rgb.pixels = out.bgra.data();
  rgb.rowBytes = image->width * 4;
  if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK) {
    error = "bad AVIF data";
    return false;
  }
  out.hasAlpha = image->alphaPlane != nullptr && AnyTranslucentPixel(out.bgra.data(), out.bgra.size());
  return ApplyOrientation(out, FileOrientation(*image), error);
}

}  // namespace

bool DecodeAvif(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  if (!data || IsoMediaKind(data, size) != IsoMedia::Avif) {
    error = "not an AVIF picture";
    return false;
  }
  return DecodeInChild([&](DecodedImage& image, std::string& reason) { return DecodeAvifHere(data, size, image, reason); },
                       "AVIF", out, error);
}

}  // namespace platform::imaging
