/*
 * Turns an RgbaPicture into AVIF, HEIC or JPEG XL bytes through libavif, libheif and libjxl. Each
 * function describes the picture to its library, hands over the pixels, encodes, and copies the
 * output into a Bytes value that the caller owns. When a checked library call fails the result is
 * empty, so callers must test for that before using it as a fixture. The library objects are held
 * by unique_ptr with the small closers below, which releases them on the early returns too.
 */
#include "newer_format_encoders.h"

#include <avif/avif.h>
#include <jxl/encode.h>
#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace imaging_test {
namespace {

struct AvifImageCloser {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};
struct AvifEncoderCloser {
  void operator()(avifEncoder* encoder) const { avifEncoderDestroy(encoder); }
};
struct HeifContextCloser {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifEncoderCloser {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct HeifImageCloser {
  void operator()(heif_image* image) const { heif_image_release(image); }
};
struct JxlEncoderCloser {
  void operator()(JxlEncoder* encoder) const { JxlEncoderDestroy(encoder); }
};

// libheif may deliver the file in several pieces, so each call appends to the vector passed as
// `userdata`. The message is a string literal and so outlives the call.
heif_error AppendToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* bytes = static_cast<Bytes*>(userdata);
  const auto* from = static_cast<const std::uint8_t*>(data);
  bytes->insert(bytes->end(), from, from + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

Bytes EncodeAvif(const RgbaPicture& picture, const AvifOptions& options) {
  std::unique_ptr<avifImage, AvifImageCloser> image(
      avifImageCreate(picture.width, picture.height, 8, AVIF_PIXEL_FORMAT_YUV444));
  // The identity matrix stores the RGB channels themselves as planes, which avoids the rounding of
  // a YUV conversion. It requires the unsubsampled 4:4:4 format chosen above, and it must be set
  // before avifImageRGBToYUV, which reads it along with the range.
  if (options.lossless) image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  image->yuvRange = AVIF_RANGE_FULL;
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, image.get());
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = 8;
  // The field is not const, but the conversion to YUV just reads the pixels.
  rgb.pixels = const_cast<std::uint8_t*>(picture.rgba.data());
  rgb.rowBytes = static_cast<std::uint32_t>(picture.width) * 4;
  if (avifImageRGBToYUV(image.get(), &rgb) != AVIF_RESULT_OK) return {};
  // These properties are written as boxes beside the picture; the stored pixels do not move. A
  // value of -1 leaves the box out altogether, which differs from a box with angle or mode 0.
  if (options.quarterTurnsAnticlockwise >= 0) {
    image->transformFlags |= AVIF_TRANSFORM_IROT;
    image->irot.angle = static_cast<std::uint8_t>(options.quarterTurnsAnticlockwise);
  }
  if (options.mirrorMode >= 0) {
    image->transformFlags |= AVIF_TRANSFORM_IMIR;
    image->imir.mode = static_cast<std::uint8_t>(options.mirrorMode);
  }
  std::unique_ptr<avifEncoder, AvifEncoderCloser> encoder(avifEncoderCreate());
  encoder->maxThreads = 1;
  encoder->speed = AVIF_SPEED_FASTEST;
  const int quantizer = options.lossless ? AVIF_QUANTIZER_LOSSLESS : 20;
  // Equal minimum and maximum pin the quantizer to one value. Alpha has its own pair, and a
  // lossless file needs both pairs at the lossless setting.
  encoder->minQuantizer = encoder->maxQuantizer = quantizer;
  encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
  avifRWData output = AVIF_DATA_EMPTY;
  if (avifEncoderWrite(encoder.get(), image.get(), &output) != AVIF_RESULT_OK) return {};
  // The buffer belongs to libavif, so the bytes are copied before avifRWDataFree releases it.
  Bytes bytes(output.data, output.data + output.size);
  avifRWDataFree(&output);
  return bytes;
}

Bytes EncodeHeic(const RgbaPicture& picture) {
  std::unique_ptr<heif_context, HeifContextCloser> context(heif_context_alloc());
  heif_encoder* created = nullptr;
  // This fails when libheif has no HEVC encoder available, and the caller then gets an empty
  // result.
  if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &created).code != heif_error_Ok) return {};
  std::unique_ptr<heif_encoder, HeifEncoderCloser> encoder(created);
  heif_encoder_set_lossy_quality(encoder.get(), 95);
  heif_image* image = nullptr;
  if (heif_image_create(picture.width, picture.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code !=
      heif_error_Ok) {
    return {};
  }
  std::unique_ptr<heif_image, HeifImageCloser> owned(image);
  heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  for (int y = 0; y < picture.height; ++y) {
    // Rows are addressed by `stride`, because libheif may pad them beyond width * 3. Copying three
    // of each pixel's four bytes drops the alpha.
    for (int x = 0; x < picture.width; ++x) std::memcpy(plane + y * stride + x * 3, picture.At(x, y), 3);
  }
  // Encoding adds the picture to the context; the file itself is produced by the write below, so
  // the order matters.
  if (heif_context_encode_image(context.get(), image, encoder.get(), nullptr, nullptr).code != heif_error_Ok) return {};
  Bytes bytes;
  heif_writer writer{1, AppendToBytes};
  if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return {};
  return bytes;
}

Bytes EncodeJxl(const RgbaPicture& picture, int orientation) {
  std::unique_ptr<JxlEncoder, JxlEncoderCloser> encoder(JxlEncoderCreate(nullptr));
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(picture.width);
  info.ysize = static_cast<std::uint32_t>(picture.height);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  // Alpha counts as an extra channel, so this count and `alpha_bits` must be set together and
  // agree with the four channels of the pixel format below.
  info.num_extra_channels = 1;
  info.alpha_bits = 8;
  // Without this libjxl converts the colours to its own XYB space, which rules out lossless
  // coding.
  info.uses_original_profile = JXL_TRUE;
  info.orientation = static_cast<JxlOrientation>(orientation);
  if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS) return {};
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  if (JxlEncoderSetColorEncoding(encoder.get(), &colour) != JXL_ENC_SUCCESS) return {};
  JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder.get(), nullptr);
  JxlEncoderSetFrameLossless(settings, JXL_TRUE);
  // Four interleaved 8-bit channels with an alignment of 0, meaning unpadded rows: the layout of
  // picture.rgba.
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  if (JxlEncoderAddImageFrame(settings, &format, picture.rgba.data(), picture.rgba.size()) != JXL_ENC_SUCCESS) return {};
  // Tells the encoder that no more frames will come. It must precede the loop, so that
  // JXL_ENC_SUCCESS there means the file is complete.
  JxlEncoderCloseInput(encoder.get());
  Bytes bytes(4096);
  std::uint8_t* next = bytes.data();
  std::size_t available = bytes.size();
  for (;;) {
    const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &available);
    if (status == JXL_ENC_SUCCESS) break;
    if (status != JXL_ENC_NEED_MORE_OUTPUT) return {};
    // Resizing may move the buffer and leave `next` dangling, so the position is kept as an offset
    // and the pointer rebuilt. If all of the first 4096 bytes were written, the buffer grows to
    // 8192 and 4096 are available again.
    const std::size_t written = static_cast<std::size_t>(next - bytes.data());
    bytes.resize(bytes.size() * 2);
    next = bytes.data() + written;
    available = bytes.size() - written;
  }
  // Cuts off the unused tail, which would otherwise follow the picture as zeros.
  bytes.resize(static_cast<std::size_t>(next - bytes.data()));
  return bytes;
}

}  // namespace imaging_test
