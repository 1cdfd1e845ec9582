// JPEG 2000 (bare codestreams and JP2 files) through OpenJPEG, read from memory. The size is
// checked from the SIZ marker before OpenJPEG sees the file. Messages are dropped, except the
// last error, which becomes the reason of a failure.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <openjpeg.h>

#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/jpeg2000_header.h"

namespace platform::imaging {
namespace {

constexpr int kMaxComponents = 4;
// What OpenJPEG keeps for every tile of the grid from the moment it reads the header (coding
// parameters, and per component its coding style and tile-component record), measured on
// OpenJPEG 2.5 with some room to spare.
constexpr std::uint64_t kBytesPerTile = 8 << 10;
constexpr std::uint64_t kBytesPerTileComponent = 4 << 10;

// OpenJPEG's memory for the whole decode: the tile grid's records, 4 bytes for every sample
// of every component, and, when there are several tiles, the samples of the tile being
// decoded (a single tile is decoded in place).
std::uint64_t LibraryMemoryEstimate(const Jpeg2000Header& header) {
  const std::uint64_t width = header.width, height = header.height;
  const std::uint64_t samples = width * height * header.components;
  const std::uint64_t tileSamples =
      header.tiles > 1 ? std::min<std::uint64_t>(header.tileWidth, width) *
                             std::min<std::uint64_t>(header.tileHeight, height) * header.components
                       : 0;
  return header.tiles * (kBytesPerTile + kBytesPerTileComponent * header.components) + (samples + tileSamples) * 4;
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

OPJ_SIZE_T ReadInput(void* out, OPJ_SIZE_T count, void* user) {
  auto* input = static_cast<Input*>(user);
  if (input->offset >= input->size) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t n = std::min<std::size_t>(count, input->size - input->offset);
  std::memcpy(out, input->data + input->offset, n);
  input->offset += n;
  return n;
}

OPJ_OFF_T SkipInput(OPJ_OFF_T count, void* user) {
  auto* input = static_cast<Input*>(user);
  if (count < 0) return -1;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), input->size - input->offset);
  input->offset += n;
  return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL SeekInput(OPJ_OFF_T position, void* user) {
  auto* input = static_cast<Input*>(user);
  if (position < 0 || static_cast<std::uint64_t>(position) > input->size) return OPJ_FALSE;
  input->offset = static_cast<std::size_t>(position);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

void KeepError(const char* message, void* user) {
  auto* last = static_cast<std::string*>(user);
  try {
    *last = message;
    while (!last->empty() && last->back() == '\n') last->pop_back();
  } catch (...) {
  }
}

struct CodecCloser {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamCloser {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageCloser {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One component's samples, scaled to 8 bits and read at a picture position.
class ComponentSampler {
 public:
  explicit ComponentSampler(const opj_image_comp_t& component) : c_(component) {
    const int precision = std::clamp<int>(static_cast<int>(c_.prec), 1, 31);
    offset_ = c_.sgnd ? (1LL << (precision - 1)) : 0;
    maximum_ = (1LL << precision) - 1;
  }

  std::uint8_t At(std::uint32_t x, std::uint32_t y) const {
    const std::int64_t column = std::clamp<std::int64_t>(static_cast<std::int64_t>(x / c_.dx) - c_.x0, 0, c_.w - 1);
    const std::int64_t row = std::clamp<std::int64_t>(static_cast<std::int64_t>(y / c_.dy) - c_.y0, 0, c_.h - 1);
    const std::int64_t value = std::clamp<std::int64_t>(c_.data[row * c_.w + column] + offset_, 0, maximum_);
    return static_cast<std::uint8_t>((value * 255 + maximum_ / 2) / maximum_);
  }

 private:
  const opj_image_comp_t& c_;
  std::int64_t offset_ = 0;
  std::int64_t maximum_ = 255;
};

bool UsableComponents(const opj_image_t& image) {
  if (image.numcomps == 0 || image.numcomps > kMaxComponents || !image.comps) return false;
  for (OPJ_UINT32 i = 0; i < image.numcomps; ++i) {
    const opj_image_comp_t& c = image.comps[i];
    if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec == 0) return false;
  }
  return true;
}

// YCbCr (sYCC) to RGB, with the chroma centred at 128.
void YccToRgb(int y, int cb, int cr, std::uint8_t* bgr) {
  const double u = cb - 128.0, v = cr - 128.0;
  auto clamp = [](double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); };
  bgr[2] = clamp(y + 1.402 * v);
  bgr[1] = clamp(y - 0.344136 * u - 0.714136 * v);
  bgr[0] = clamp(y + 1.772 * u);
}

bool ToBgra(const opj_image_t& source, DecodedImage& image, std::string& error) {
  if (!UsableComponents(source)) {
    error = "unsupported JPEG 2000 components";
    return false;
  }
  const OPJ_UINT32 count = source.numcomps;
  bool ycc = source.color_space == OPJ_CLRSPC_SYCC;
  if (source.color_space == OPJ_CLRSPC_EYCC || source.color_space == OPJ_CLRSPC_CMYK) {
    error = "unsupported JPEG 2000 colour space";
    return false;
  }
  // Subsampled chroma without a declared colour space is YCbCr.
  if (count >= 3 && source.color_space == OPJ_CLRSPC_UNSPECIFIED && source.comps[1].dx > 1) ycc = true;
  const bool colour = count >= 3;
  const bool alpha = count == 2 || count == 4;
  ComponentSampler first(source.comps[0]);
  std::unique_ptr<ComponentSampler> second, third, fourth;
  if (colour) {
    second = std::make_unique<ComponentSampler>(source.comps[1]);
    third = std::make_unique<ComponentSampler>(source.comps[2]);
  }
  if (alpha) fourth = std::make_unique<ComponentSampler>(source.comps[count - 1]);
  bool translucent = false;
  std::uint8_t* out = image.bgra.data();
  for (int row = 0; row < image.height; ++row) {
    const std::uint32_t y = source.y0 + static_cast<std::uint32_t>(row);
    for (int column = 0; column < image.width; ++column, out += 4) {
      const std::uint32_t x = source.x0 + static_cast<std::uint32_t>(column);
      const std::uint8_t a = first.At(x, y);
      if (!colour) {
        out[0] = out[1] = out[2] = a;
      } else if (ycc) {
        YccToRgb(a, second->At(x, y), third->At(x, y), out);
      } else {
        out[2] = a;
        out[1] = second->At(x, y);
        out[0] = third->At(x, y);
      }
      out[3] = alpha ? fourth->At(x, y) : 255;
      translucent = translucent || out[3] != 255;
    }
  }
  image.hasAlpha = translucent;
  return true;
}

}  // namespace

bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  Jpeg2000Header header;
  if (!ReadJpeg2000Header(data, size, header)) {
    error = "not a JPEG 2000 stream";
    return false;
  }
  if (!AcceptableSize(header.width, header.height)) {
    error = "picture too large";
    return false;
  }
  if (header.components > kMaxComponents) {
    error = "unsupported JPEG 2000 components";
    return false;
  }
  // OpenJPEG keeps 4 bytes for every sample of every component: no more samples than the
  // largest picture has pixels, so its memory stays within that of a picture at the limit.
  if (static_cast<std::uint64_t>(header.width) * header.height * header.components > kMaxPicturePixels) {
    error = "picture too large";
    return false;
  }
  // OpenJPEG has no memory limit of its own: its need is estimated from the header and counted
  // with the picture before it is given the file.
  if (!budget.Reserve(LibraryMemoryEstimate(header)) ||
      !budget.Reserve(static_cast<std::uint64_t>(header.width) * header.height * 4)) {
    error = budget.Reason();
    return false;
  }
  std::unique_ptr<opj_codec_t, CodecCloser> codec(
      opj_create_decompress(header.container == Jpeg2000Container::Boxes ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  std::unique_ptr<opj_stream_t, StreamCloser> stream(opj_stream_create(1 << 16, OPJ_TRUE));
  if (!codec || !stream) {
    error = "out of memory";
    return false;
  }
  std::string lastError;
  opj_set_info_handler(codec.get(), Quiet, nullptr);
  opj_set_warning_handler(codec.get(), Quiet, nullptr);
  opj_set_error_handler(codec.get(), KeepError, &lastError);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  Input input{data, size, 0};
  opj_stream_set_user_data(stream.get(), &input, nullptr);
  opj_stream_set_user_data_length(stream.get(), size);
  opj_stream_set_read_function(stream.get(), ReadInput);
  opj_stream_set_skip_function(stream.get(), SkipInput);
  opj_stream_set_seek_function(stream.get(), SeekInput);

  opj_image_t* rawImage = nullptr;
  if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &rawImage)) {
    std::unique_ptr<opj_image_t, ImageCloser> discard(rawImage);
    error = "bad JPEG 2000 header: " + lastError;
    return false;
  }
  std::unique_ptr<opj_image_t, ImageCloser> decoded(rawImage);
  const std::uint64_t width = decoded->x1 > decoded->x0 ? decoded->x1 - decoded->x0 : 0;
  const std::uint64_t height = decoded->y1 > decoded->y0 ? decoded->y1 - decoded->y0 : 0;
  if (!AcceptableSize(width, height)) {
    error = "picture too large";
    return false;
  }
  if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get())) {
    error = "bad JPEG 2000 data: " + lastError;
    return false;
  }
  DecodedImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  try {
    image.bgra.resize(static_cast<std::size_t>(width * height * 4));
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  if (!ToBgra(*decoded, image, error)) return false;
  out = std::move(image);
  return true;
}

}  // namespace platform::imaging
