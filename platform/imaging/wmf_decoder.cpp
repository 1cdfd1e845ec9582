// Windows metafiles (placeable ones and standard ones) through libwmf, drawn by its built-in
// raster device at the size the metafile's header gives (its units at 96 dots per inch). The
// device hands its picture over as a PNG stream in memory (the only form whose memory libwmf
// frees itself), which the PNG decoder then reads.
#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/imaging/child_call.h"
#include "platform/imaging/child_decode.h"
#include "platform/imaging/decode_budget.h"
#include "platform/imaging/decoded_image.h"
#include "platform/imaging/png_decoder.h"

namespace platform::imaging {
namespace {

constexpr double kDotsPerInch = 96.0;

struct ApiCloser {
  void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};
using Api = std::unique_ptr<wmfAPI, ApiCloser>;

// Called by libwmf while it plays the metafile; non-zero stops it.
int OnStatus(void* context, float) { return static_cast<DecodeBudget*>(context)->OutOfTime() ? 1 : 0; }

std::uint32_t Be32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
         (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
}

// The length of the PNG stream libwmf wrote (signature to IEND), walked chunk by chunk within
// `limit` bytes; 0 when it is not a complete stream.
std::size_t PngStreamLength(const char* png, std::size_t limit) {
  static constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
  if (limit < 8 || std::memcmp(png, kSignature, 8) != 0) return 0;
  std::size_t offset = 8;
  while (limit - offset >= 12) {
    const std::uint64_t length = Be32(png + offset);
    if (length > limit - offset - 12) return 0;
    const bool end = std::memcmp(png + offset + 4, "IEND", 4) == 0;
    offset += 12 + static_cast<std::size_t>(length);
    if (end) return offset;
  }
  return 0;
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

// libwmf sizes its record buffer from the header's largest-record field alone, so a 30-byte file
// can ask it for gigabytes: no record can be longer than the file that holds it.
static bool HeaderFitsTheFile(const std::uint8_t* data, std::size_t size) {
  static constexpr std::uint8_t kPlaceable[] = {0xD7, 0xCD, 0xC6, 0x9A};
  const std::size_t header = (size >= 22 && std::memcmp(data, kPlaceable, sizeof kPlaceable) == 0) ? 22 : 0;
  if (size < header + 18) return false;
  const std::uint8_t* field = data + header + 12;  // the largest record, in 16-bit words
  const std::uint64_t largestRecordWords = static_cast<std::uint64_t>(field[0]) | (static_cast<std::uint64_t>(field[1]) << 8) |
                                           (static_cast<std::uint64_t>(field[2]) << 16) |
                                           (static_cast<std::uint64_t>(field[3]) << 24);
  return largestRecordWords * 2 <= size;
}

// In the decoding child: plays the metafile into a PNG stream (`png`), or says why not.
static bool PlayToPng(const std::uint8_t* data, std::size_t size, DecodeBudget& budget, std::string& png) {
  std::string& error = png;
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
  // libwmf's raster (4 bytes a pixel) while it draws; the PNG decoder counts the picture.
  if (!budget.Reserve(static_cast<std::uint64_t>(width) * height * 4)) {
    error = budget.Reason();
    return false;
  }
  wmf_gd_t* device = WMF_GD_GetData(api.get());
  device->type = wmf_gd_png;
  device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
  device->width = width;
  device->height = height;
  device->bbox = bounds;
  if (!Succeeded(api.get(), wmf_play(api.get(), 0, &bounds)) || !device->memory) {
    error = budget.Exceeded() ? budget.Reason() : "bad metafile";
    return false;
  }
  // A PNG of the picture is never larger than its raw pixels plus the chunks' framing.
  const std::uint64_t bound = static_cast<std::uint64_t>(width) * height * 4 + height * 8ull + (1 << 16);
  const std::size_t length = PngStreamLength(device->memory, static_cast<std::size_t>(bound));
  if (length == 0) {
    error = "bad metafile";
    return false;
  }
  png.assign(device->memory, length);
  return true;
}

bool DecodeWmf(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string& error) {
  DecodeBudgetScope budgetScope;
  DecodeBudget& budget = budgetScope.Budget();
  if (!data || !LooksLikeWmf(data, size) || size > static_cast<std::size_t>(LONG_MAX)) {
    error = "not a metafile";
    return false;
  }
  if (!HeaderFitsTheFile(data, size)) {
    error = "bad metafile";
    return false;
  }
  // libwmf can spin inside one drawing call, where it never asks whether to go on (a fuzzed
  // metafile of 170 bytes kept it busy for over ten minutes): it plays in a child process
  // that ends with the CPU budget. Its process-wide state (the font library) stays there too.
  std::string png;
  const ChildOutcome outcome = RunInChild([&](std::string& result) { return PlayToPng(data, size, budget, result); },
                                          DecodeCpuLimitSeconds(), budget.Remaining() + (1 << 16), png);
  if (outcome == ChildOutcome::Failed) {
    error = png;
    return false;
  }
  if (outcome != ChildOutcome::Done) {
    error = ChildFailureReason(outcome, "metafile");
    return false;
  }
  return DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), out, error);
}

}  // namespace platform::imaging
