// Separable fixed-point resampling. Both passes use 14-bit weights (each target pixel's weights
// sum to 1 << 14); the vertical pass keeps 7 fractional bits in a 16-bit intermediate row, so
// both passes fit 16 x 16 -> 32-bit multiply-adds (SSE2 pmaddwd on two taps at once).
#include "platform/imaging/resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::imaging {
namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kIntermediateShift = 7;  // fractional bits dropped after the vertical pass
constexpr int kFinalShift = 2 * kWeightBits - kIntermediateShift;

// The weights of one axis for the target indices [first, first + count).
struct AxisFilter {
  int realTaps = 0;                 // source indices a target index can need
  int taps = 0;                     // weights per target index, an even number (zero padded)
  std::vector<int> start;           // first source index per target index
  std::vector<std::int16_t> weights;  // count * taps
  // The same weights in pairs (count * taps / 2): tap 2k in the low half, tap 2k + 1 in the
  // high half, the operand of a 16 x 16 -> 32-bit multiply-add over two taps.
  std::vector<std::int32_t> pairs;
  int sourceBegin = 0;              // source indices used: [sourceBegin, sourceEnd)
  int sourceEnd = 0;
};

struct Contribution {
  int index;
  double weight;
};

// Area average: the target pixel covers [i * scale, (i + 1) * scale) of the source.
void AreaContributions(int i, double scale, int sourceLength, std::vector<Contribution>& out) {
  const double from = i * scale;
  const double to = std::min((i + 1) * scale, static_cast<double>(sourceLength));
  const int first = std::clamp(static_cast<int>(std::floor(from)), 0, sourceLength - 1);
  const int last = std::clamp(static_cast<int>(std::ceil(to)) - 1, first, sourceLength - 1);
  for (int j = first; j <= last; ++j) {
    const double overlap = std::min(to, j + 1.0) - std::max(from, static_cast<double>(j));
    if (overlap > 0) out.push_back({j, overlap});
  }
  if (out.empty()) out.push_back({first, 1.0});
}

// Bilinear: pixel centres align, edges repeat.
void BilinearContributions(int i, double scale, int sourceLength, std::vector<Contribution>& out) {
  const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, sourceLength - 1.0);
  const int left = static_cast<int>(std::floor(centre));
  const double fraction = centre - left;
  out.push_back({left, 1.0 - fraction});
  if (fraction > 0 && left + 1 < sourceLength) out.push_back({left + 1, fraction});
}

// Rounds the weights to fixed point so that they sum to exactly kWeightOne.
void Quantise(const std::vector<Contribution>& contributions, std::int16_t* weights, int firstIndex) {
  double total = 0;
  for (const auto& c : contributions) total += c.weight;
  int sum = 0;
  int largest = 0;
  for (std::size_t k = 0; k < contributions.size(); ++k) {
    const int w = static_cast<int>(std::lround(contributions[k].weight / total * kWeightOne));
    weights[contributions[k].index - firstIndex] = static_cast<std::int16_t>(w);
    sum += w;
    if (w > weights[contributions[largest].index - firstIndex]) largest = static_cast<int>(k);
  }
  weights[contributions[largest].index - firstIndex] += static_cast<std::int16_t>(kWeightOne - sum);
}

AxisFilter BuildAxisFilter(int sourceLength, int targetLength, int first, int count) {
  const double scale = static_cast<double>(sourceLength) / targetLength;
  const bool reducing = scale > 1.0;
  const int maxTaps = std::min(sourceLength, reducing ? static_cast<int>(std::ceil(scale)) + 1 : 2);
  AxisFilter filter;
  filter.realTaps = maxTaps;
  filter.taps = (maxTaps + 1) & ~1;
  filter.start.resize(count);
  filter.weights.assign(static_cast<std::size_t>(count) * filter.taps, 0);
  filter.sourceBegin = sourceLength;
  std::vector<Contribution> contributions;
  for (int n = 0; n < count; ++n) {
    contributions.clear();
    if (reducing) {
      AreaContributions(first + n, scale, sourceLength, contributions);
    } else {
      BilinearContributions(first + n, scale, sourceLength, contributions);
    }
    // Shift the start back near the end so that every real tap lies inside the source.
    const int start = std::min(contributions.front().index, sourceLength - maxTaps);
    filter.start[n] = start;
    Quantise(contributions, &filter.weights[static_cast<std::size_t>(n) * filter.taps], start);
    filter.sourceBegin = std::min(filter.sourceBegin, start);
    filter.sourceEnd = std::max(filter.sourceEnd, start + maxTaps);
  }
  filter.pairs.resize(filter.weights.size() / 2);
  for (std::size_t k = 0; k < filter.pairs.size(); ++k) {
    filter.pairs[k] = static_cast<std::int32_t>(static_cast<std::uint16_t>(filter.weights[2 * k]) |
                                                (static_cast<std::uint32_t>(static_cast<std::uint16_t>(filter.weights[2 * k + 1])) << 16));
  }
  return filter;
}

// acc = sum of weight * row over the taps; out = acc >> kIntermediateShift, rounded. Only the
// first realTaps rows are read: the padding tap's weight is zero.
void VerticalPass(const std::uint8_t* const* rows, const std::int16_t* weights, const std::int32_t* pairs,
                  int realTaps, int taps, int bytes, std::int32_t* acc, std::int16_t* out) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i rounding = _mm_set1_epi32(1 << (kIntermediateShift - 1));
  for (; i + 16 <= bytes; i += 16) {
    __m128i sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
    int k = 0;
    for (; k + 1 < realTaps; k += 2) {
      const __m128i pairWeights = _mm_set1_epi32(pairs[k / 2]);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
      const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
      const __m128i bLow = _mm_unpacklo_epi8(b, zero), bHigh = _mm_unpackhi_epi8(b, zero);
      sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi16(aLow, bLow), pairWeights));
      sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi16(aLow, bLow), pairWeights));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, bHigh), pairWeights));
      sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, bHigh), pairWeights));
    }
    if (k < realTaps) {  // the last row alone: its 16-bit lanes against the weight (and zeros)
      const __m128i weight = _mm_set1_epi32(pairs[k / 2] & 0xFFFF);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
      sum0 = _mm_add_epi32(sum0, _mm_madd_epi16(_mm_unpacklo_epi16(aLow, zero), weight));
      sum1 = _mm_add_epi32(sum1, _mm_madd_epi16(_mm_unpackhi_epi16(aLow, zero), weight));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_unpacklo_epi16(aHigh, zero), weight));
      sum3 = _mm_add_epi32(sum3, _mm_madd_epi16(_mm_unpackhi_epi16(aHigh, zero), weight));
    }
    sum0 = _mm_srai_epi32(_mm_add_epi32(sum0, rounding), kIntermediateShift);
    sum1 = _mm_srai_epi32(_mm_add_epi32(sum1, rounding), kIntermediateShift);
    sum2 = _mm_srai_epi32(_mm_add_epi32(sum2, rounding), kIntermediateShift);
    sum3 = _mm_srai_epi32(_mm_add_epi32(sum3, rounding), kIntermediateShift);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(sum0, sum1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_packs_epi32(sum2, sum3));
  }
#else
  (void)pairs;
  (void)realTaps;
#endif
  if (i >= bytes) return;
  std::fill(acc + i, acc + bytes, 0);
  for (int k = 0; k < taps; ++k) {
    const std::int32_t w = weights[k];
    if (w == 0) continue;
    const std::uint8_t* row = rows[k];
    for (int j = i; j < bytes; ++j) acc[j] += w * row[j];
  }
  for (int j = i; j < bytes; ++j) {
    out[j] = static_cast<std::int16_t>((acc[j] + (1 << (kIntermediateShift - 1))) >> kIntermediateShift);
  }
}

#if !defined(__SSE2__)
inline std::uint8_t Final(std::int32_t sum) {
  return static_cast<std::uint8_t>(std::clamp((sum + (1 << (kFinalShift - 1))) >> kFinalShift, 0, 255));
}
#endif

// Each target pixel from the intermediate row (4 values per source pixel, starting at the
// filter's sourceBegin, padded by one zero pixel).
void HorizontalPass(const std::int16_t* row, const AxisFilter& filter, int count, std::uint8_t* out) {
  const int taps = filter.taps;
  for (int n = 0; n < count; ++n) {
    const std::int16_t* pixels = row + 4 * (filter.start[n] - filter.sourceBegin);
#if defined(__SSE2__)
    const std::int32_t* pairs = &filter.pairs[static_cast<std::size_t>(n) * (taps / 2)];
    __m128i sum = _mm_set1_epi32(1 << (kFinalShift - 1));
    for (int k = 0; k < taps; k += 2) {
      const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + 4 * k));
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + 4 * k + 4));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), _mm_set1_epi32(pairs[k / 2])));
    }
    sum = _mm_srai_epi32(sum, kFinalShift);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), _mm_setzero_si128());
    const std::uint32_t pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    std::memcpy(out + 4 * n, &pixel, 4);
#else
    const std::int16_t* weights = &filter.weights[static_cast<std::size_t>(n) * taps];
    std::int32_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < taps; ++k) {
      for (int c = 0; c < 4; ++c) sum[c] += weights[k] * pixels[4 * k + c];
    }
    for (int c = 0; c < 4; ++c) out[4 * n + c] = Final(sum[c]);
#endif
  }
}

bool UsableRequest(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, const ResampleWindow& window) {
  return sourceWidth > 0 && sourceHeight > 0 && targetWidth > 0 && targetHeight > 0 && window.width > 0 &&
         window.height > 0 && window.x >= 0 && window.y >= 0 && window.x <= targetWidth - window.width &&
         window.y <= targetHeight - window.height;
}

}  // namespace

// The filters of both axes and the working rows of one resampling.
struct ResamplePlan {
  ResamplePlan(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, const ResampleWindow& window)
      : columns(BuildAxisFilter(sourceWidth, targetWidth, window.x, window.width)),
        rows(BuildAxisFilter(sourceHeight, targetHeight, window.y, window.height)),
        rowBytes(4 * (columns.sourceEnd - columns.sourceBegin)),
        accumulator(rowBytes),
        intermediate(static_cast<std::size_t>(rowBytes) + 4, 0),
        sourceRows(rows.taps),
        rowStarts(rows.taps) {}

  // Target row n of the window from its source rows (each pointing at the row's first pixel).
  void EmitRow(int n, const std::uint8_t* const* rowStarts, std::uint8_t* out) {
    for (int k = 0; k < rows.taps; ++k) sourceRows[k] = rowStarts[k] + 4L * columns.sourceBegin;
    VerticalPass(sourceRows.data(), &rows.weights[static_cast<std::size_t>(n) * rows.taps],
                 &rows.pairs[static_cast<std::size_t>(n) * (rows.taps / 2)], rows.realTaps, rows.taps, rowBytes,
                 accumulator.data(), intermediate.data());
    HorizontalPass(intermediate.data(), columns, static_cast<int>(columns.start.size()), out);
  }

  AxisFilter columns;
  AxisFilter rows;
  int rowBytes;
  std::vector<std::int32_t> accumulator;
  std::vector<std::int16_t> intermediate;
  std::vector<const std::uint8_t*> sourceRows;
  std::vector<const std::uint8_t*> rowStarts;  // for callers that gather a target row's rows
};

void ResampleBgra(const BgraView& source, int targetWidth, int targetHeight, const ResampleWindow& window,
                  std::uint8_t* out, long outPitch) {
  if (!source.bits || !UsableRequest(source.width, source.height, targetWidth, targetHeight, window)) return;
  ResamplePlan plan(source.width, source.height, targetWidth, targetHeight, window);
  for (int n = 0; n < window.height; ++n) {
    for (int k = 0; k < plan.rows.taps; ++k) {
      const int y = std::min(plan.rows.start[n] + k, source.height - 1);
      plan.rowStarts[k] = source.bits + static_cast<long>(y) * source.pitch;
    }
    plan.EmitRow(n, plan.rowStarts.data(), out + static_cast<long>(n) * outPitch);
  }
}

ResamplingSink::ResamplingSink(int targetWidth, int targetHeight, const ResampleWindow& window, std::uint8_t* out,
                               long outPitch)
    : targetWidth_(targetWidth), targetHeight_(targetHeight), window_(window), out_(out), outPitch_(outPitch) {}

ResamplingSink::~ResamplingSink() = default;

bool ResamplingSink::Begin(int width, int height, bool mayHaveAlpha) {
  if (!out_ || !UsableRequest(width, height, targetWidth_, targetHeight_, window_)) return false;
  try {
    plan_ = std::make_unique<ResamplePlan>(width, height, targetWidth_, targetHeight_, window_);
    ringRows_ = plan_->rows.realTaps + 1;
    ring_.assign(static_cast<std::size_t>(ringRows_) * width * 4, 0);
  } catch (const std::bad_alloc&) {
    plan_.reset();
    return false;
  }
  sourceWidth_ = width;
  sourceHeight_ = height;
  rowsDone_ = 0;
  nextTarget_ = 0;
  mayHaveAlpha_ = mayHaveAlpha;
  return true;
}

std::uint8_t* ResamplingSink::NextRow() {
  return ring_.data() + static_cast<std::size_t>(rowsDone_ % ringRows_) * sourceWidth_ * 4;
}

void ResamplingSink::RowDone() {
  if (!plan_ || rowsDone_ >= sourceHeight_) return;
  const int arrived = rowsDone_++;
  const AxisFilter& rows = plan_->rows;
  std::vector<const std::uint8_t*>& starts = plan_->rowStarts;
  while (nextTarget_ < window_.height) {
    const int first = rows.start[nextTarget_];
    const int lastNeeded = std::min(first + rows.realTaps - 1, sourceHeight_ - 1);
    if (lastNeeded > arrived) break;
    for (int k = 0; k < rows.taps; ++k) {
      const int y = std::min(first + k, sourceHeight_ - 1);
      starts[k] = ring_.data() + static_cast<std::size_t>(y % ringRows_) * sourceWidth_ * 4;
    }
    plan_->EmitRow(nextTarget_, starts.data(), out_ + static_cast<long>(nextTarget_) * outPitch_);
    ++nextTarget_;
  }
}

bool ResamplingSink::Complete() const { return plan_ && nextTarget_ == window_.height; }

}  // namespace platform::imaging
