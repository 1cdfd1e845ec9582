// JPEG XL pictures through libjxl: the first frame (all layers of it composited), in sRGB,
// turned upright by the orientation in the codestream's own header. libjxl decodes a frame
// inside one call that never asks whether to go on, so the decode runs in a child process
// (child_decode.h) that ends with the CPU budget.
#include <jxl/decode.h>

#include <memory>
#include <string>

#include "platform/imaging/child_decode.h"
#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/iso_media.h"

namespace platform::imaging {
namespace {

struct DecoderCloser {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<JxlDecoder, DecoderCloser>;

constexpr JxlPixelFormat kRgba8{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};

// The picture's size as it will stand (orientations 5 to 8 swap the sides); false when it is
// not one the decoders accept.
bool ShownSize(const JxlBasicInfo& info, int& width, int& height) {
  const bool swapsSides = info.orientation >= JXL_ORIENT_TRANSPOSE;
  const std::uint64_t shownWidth = swapsSides ? info.ysize : info.xsize;
  const std::uint64_t shownHeight = swapsSides ? info.xsize : info.ysize;
  if (!AcceptableSize(shownWidth, shownHeight)) return false;
  width = static_cast<int>(shownWidth);
  height = static_cast<int>(shownHeight);
  return true;
}

void SwapRedAndBlue(DecodedImage& image) {
  bool translucent = false;
  for (std::size_t i = 0; i + 3 < image.bgra.size(); i += 4) {
    std::swap(image.bgra[i], image.bgra[i + 2]);
    translucent = translucent || image.bgra[i + 3] != 0xFF;
  }
  image.hasAlpha = translucent;
}

// In the decoding child.
bool DecodeJxlHere(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  Decoder decoder(JxlDecoderCreate(nullptr));
  if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS ||
      JxlDecoderSetInput(decoder.get(), data, size) != JXL_DEC_SUCCESS) {
    error = "cannot start libjxl";
    return false;
  }
  JxlDecoderCloseInput(decoder.get());
  bool sized = false;
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
    if (status == JXL_DEC_BASIC_INFO) {
      JxlBasicInfo info{};
      if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) break;
      if (!ShownSize(info, out.width, out.height)) {
        error = "picture too large";
        return false;
      }
      const std::uint64_t pixels = static_cast<std::uint64_t>(out.width) * static_cast<std::uint64_t>(out.height);
      // libjxl's planes (32-bit floats, colour and alpha) besides our picture.
      if (!budget.Reserve(pixels * 16) || !budget.Reserve(pixels * 4)) {
        error = budget.Reason();
        return false;
      }
      sized = true;
    } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER && sized) {
      std::size_t bytes = 0;
      if (JxlDecoderImageOutBufferSize(decoder.get(), &kRgba8, &bytes) != JXL_DEC_SUCCESS ||
          bytes != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4) {
        break;
      }
      out.bgra.resize(bytes);
      if (JxlDecoderSetImageOutBuffer(decoder.get(), &kRgba8, out.bgra.data(), bytes) != JXL_DEC_SUCCESS) break;
    } else if (status == JXL_DEC_FULL_IMAGE && !out.bgra.empty()) {
      SwapRedAndBlue(out);
      return true;
    } else {
      break;  // an error, input cut short, or events out of order
    }
    if (budget.OutOfTime()) {
      error = budget.Reason();
      return false;
    }
  }
  error = "bad JPEG XL data";
  return false;
}

}  // namespace

bool DecodeJxl(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  if (!data || !LooksLikeJxl(data, size)) {
    error = "not a JPEG XL picture";
    return false;
  }
  return DecodeInChild([&](DecodedImage& image, std::string& reason) { return DecodeJxlHere(data, size, image, reason); },
                       "JPEG XL", out, error);
}

}  // namespace platform::imaging
