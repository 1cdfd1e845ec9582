// WebP pictures through libwebp: a still picture, or the first frame of an animation drawn on
// its canvas (libwebp's animation decoder does the frame's placement and blending).
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/orientation.h"

namespace platform::imaging {
namespace {

struct DemuxCloser {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

struct AnimDecoderCloser {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderCloser>;

// The second argument counts pixels, not bytes: for 2 pixels the alpha bytes at offsets 3 and 7
// are tested.
bool AnyTranslucentPixel(const std::uint8_t* bgra, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) {
    if (bgra[i * 4 + 3] != 0xFF) return true;
  }
  return false;
}

}  // namespace

bool LooksLikeWebp(const std::uint8_t* data, std::size_t size) {
  // The length test comes first so that both compares stay inside the data. Bytes 4 to 7, the RIFF
  // size field, are not compared. A null pointer must be ruled out by the caller.
  return size >= 16 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

bool DecodeWebp(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  WebPBitstreamFeatures features{};
  if (!data || !LooksLikeWebp(data, size) || WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) {
    error = "not a WebP picture";
    return false;
  }
  if (!AcceptableSize(static_cast<std::uint64_t>(features.width), static_cast<std::uint64_t>(features.height))) {
    error = "picture too large";
    return false;
  }
  const std::uint64_t pictureBytes = static_cast<std::uint64_t>(features.width) * features.height * 4;
  // The decoder's canvas (and, for an animation, its previous frame) besides our copy.
  const std::uint64_t decoderBytes = features.has_animation ? 2 * pictureBytes : pictureBytes;
  // Reserved before libwebp allocates its canvas. A 100 x 50 picture takes 20000 bytes, so a still
  // one reserves 40000 in total and an animation 60000.
  if (!budget.Reserve(decoderBytes) || !budget.Reserve(pictureBytes)) {
    error = budget.Reason();
    return false;
  }
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) {
    error = "cannot start libwebp";
    return false;
  }
  // Straight, not premultiplied, alpha in B, G, R, A order, so the canvas can be copied without
  // conversion.
  options.color_mode = MODE_BGRA;
  options.use_threads = 0;
  const WebPData bytes{data, size};
  AnimDecoder decoder(WebPAnimDecoderNew(&bytes, &options));
  WebPAnimInfo info{};
  // The reservation above and the copy below both rest on the size in features, so a canvas of any
  // other size is refused.
  if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) || static_cast<int>(info.canvas_width) != features.width ||
      static_cast<int>(info.canvas_height) != features.height) {
    error = "bad WebP data";
    return false;
  }
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  // The first call yields the first frame already composed on the canvas; a still picture counts
  // as a single frame. The canvas belongs to the decoder, so its pixels are copied out before the
  // decoder is destroyed.
  if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) || !canvas) {
    error = "bad WebP data";
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(features.width) * static_cast<std::size_t>(features.height);
  // Nothing is written to out before this point, so each failure return above leaves it as the
  // caller passed it.
  out.bgra.assign(canvas, canvas + pixels * 4);
  out.width = features.width;
  out.height = features.height;
  out.hasAlpha = AnyTranslucentPixel(out.bgra.data(), pixels);
  return true;
}

int WebpExifOrientation(const std::uint8_t* data, std::size_t size) {
  if (!data || !LooksLikeWebp(data, size)) return kUprightOrientation;
  const WebPData bytes{data, size};
  std::unique_ptr<WebPDemuxer, DemuxCloser> demuxer(WebPDemux(&bytes));
  if (!demuxer || !(WebPDemuxGetI(demuxer.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return kUprightOrientation;
  WebPChunkIterator chunk{};
  // Chunk numbers start at 1, so this asks for the first EXIF chunk.
  if (!WebPDemuxGetChunk(demuxer.get(), "EXIF", 1, &chunk)) return kUprightOrientation;
  // The iterator is released only after the orientation has been read from its chunk, and only on
  // this path, where the lookup succeeded.
  const int orientation = ExifOrientation(chunk.chunk.bytes, chunk.chunk.size);
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

}  // namespace platform::imaging
