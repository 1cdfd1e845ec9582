/*
 * Merges the primary surface and an optional overlay into 32-bit rows. Compose converts rows
 * outside the overlay straight from the primary; for the others ComposeMixedRow asks RunsOfRow
 * where the overlay shows and OverlayPart for its pixels. The runs are cached per screen row, and
 * Follow drops them when the primary's memory, the overlay's columns or the key change. A write to
 * the primary's pixels is not noticed by itself, so PrimaryRowsChanged has to be called after it.
 * The scratch vectors are members too, so one Compositor cannot compose on two threads at once.
 */
#include "platform/ddraw/compositor.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/pixel_conversion.h"
#include "platform/ddraw/rect_math.h"

namespace platform::ddraw {
namespace {

// Returns the pixel in the low bits of a DWORD. The memcpy reads work at any alignment.
template <int Bytes>
inline DWORD LoadPixel(const std::uint8_t* p) {
  if constexpr (Bytes == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (Bytes == 3) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16;
  } else if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return *p;
  }
}

// Appends the runs of columns [left, right) of a primary row whose pixel (masked to its colour
// bits) lies in [low, high].
template <int Bytes, class Runs>
void FindKeyRuns(const std::uint8_t* row, int left, int right, DWORD mask, DWORD low, DWORD high, Runs& runs) {
  // One unsigned comparison tests both bounds, because a pixel below low wraps to a huge number.
  // With low 5 and high 8 the span is 3: pixel 6 gives 1 and matches, pixel 4 gives 0xFFFFFFFF and
  // does not. This needs low <= high, which RunsOfRow checks first.
  const DWORD span = high - low;
  auto isKey = [&](int x) { return (LoadPixel<Bytes>(row + static_cast<long>(x) * Bytes) & mask) - low <= span; };
  int x = left;
  while (x < right) {
    while (x < right && !isKey(x)) ++x;
    const int start = x;
    while (x < right && isKey(x)) ++x;
    // The run is empty when the row ended without another key pixel.
    if (x > start) runs.push_back({start, x});
  }
}

}  // namespace

// Only clears flags; the search waits for RunsOfRow. Clamping lets a caller name rows beyond the
// screen, and makes the call do nothing before the first Follow.
void Compositor::PrimaryRowsChanged(int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, static_cast<int>(rowKnown_.size()));
  if (top < bottom) std::fill(rowKnown_.begin() + top, rowKnown_.begin() + bottom, 0);
}

void Compositor::Follow(const SurfaceView& primary, const OverlayPlacement& overlay) {
  // The overlay's top, bottom, source and buffer are left out on purpose: the runs depend on
  // columns and key alone, so showing another buffer or moving the overlay vertically keeps them.
  const KeyedScreen now{primary.bits,       primary.pitch, primary.height, primary.format, overlay.dest.left,
                        overlay.dest.right, overlay.keyed, overlay.keyLow, overlay.keyHigh};
  if (now == screen_) return;
  screen_ = now;
  runs_.resize(static_cast<std::size_t>(primary.height));
  rowKnown_.assign(static_cast<std::size_t>(primary.height), 0);
}

// Searches a row on the first request and answers from the cache afterwards. Follow must have run
// for the same primary and overlay, as it sizes the vectors indexed here.
const std::vector<Compositor::Run>& Compositor::RunsOfRow(const SurfaceView& primary,
                                                          const OverlayPlacement& overlay, int y) {
  std::vector<Run>& runs = runs_[static_cast<std::size_t>(y)];
  if (rowKnown_[static_cast<std::size_t>(y)]) return runs;
  // Set before the early returns, so that a row without runs is remembered as well.
  rowKnown_[static_cast<std::size_t>(y)] = 1;
  runs.clear();
  const int left = overlay.dest.left, right = overlay.dest.right;
  if (!overlay.keyed) {
    runs.push_back({left, right});
    return runs;
  }
  if (overlay.keyLow > overlay.keyHigh) return runs;  // no pixel can match
  const std::uint8_t* row = primary.bits + static_cast<long>(y) * primary.pitch;
  const DWORD mask = ColourMask(primary.format);
  switch (BytesPerPixel(primary.format)) {
    case 4: FindKeyRuns<4>(row, left, right, mask, overlay.keyLow, overlay.keyHigh, runs); break;
    case 3: FindKeyRuns<3>(row, left, right, mask, overlay.keyLow, overlay.keyHigh, runs); break;
    case 2: FindKeyRuns<2>(row, left, right, mask, overlay.keyLow, overlay.keyHigh, runs); break;
    default: FindKeyRuns<1>(row, left, right, mask, overlay.keyLow, overlay.keyHigh, runs); break;
  }
  return runs;
}

bool Compositor::ScreenIsOverlay(const SurfaceView& primary, const OverlayPlacement& overlay) {
  const RECT whole{0, 0, primary.width, primary.height};
  const SurfaceView& surface = overlay.surface;
  if (!SameMemoryLayout(surface.format, SurfaceFormat::Xrgb8888) || surface.width != primary.width ||
      surface.height != primary.height || !(overlay.source == whole) || !(overlay.dest == whole)) {
    return false;
  }
  // The runs are needed only once the cheap tests on size and layout have passed.
  Follow(primary, overlay);
  for (int y = 0; y < primary.height; ++y) {
    const std::vector<Run>& runs = RunsOfRow(primary, overlay, y);
    // Runs are as long as they can be, so a row covered completely is exactly one run from 0 to
    // the width.
    if (runs.size() != 1 || runs.front().left != 0 || runs.front().right != primary.width) return false;
  }
  return true;
}

void Compositor::Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area,
                         XrgbImage& out) {
  Compose(primary, overlay, area,
          desktop::FrameTarget{out.pixels.data(), out.width, out.height, static_cast<std::size_t>(out.width)});
}

void Compositor::Compose(const SurfaceView& primary, const OverlayPlacement* overlay, const RECT& area,
                         const desktop::FrameTarget& out) {
  if (overlay) Follow(primary, *overlay);
  const int count = area.right - area.left;
  for (int y = area.top; y < area.bottom; ++y) {
    // The output is indexed by screen position, not from the area's corner.
    std::uint32_t* outRow = out.pixels + static_cast<std::size_t>(y) * out.stride;
    const bool overlayRow = overlay && y >= overlay->dest.top && y < overlay->dest.bottom;
    if (!overlayRow) {
      RowToXrgb(primary.bits + static_cast<long>(y) * primary.pitch, primary.format, area.left, count,
                outRow + area.left);
      continue;
    }
    ComposeMixedRow(primary, *overlay, y, area.left, area.right, outRow);
  }
}

// Columns [left, right) of row y: the overlay over its runs, the primary between them. Long
// runs are converted straight into the row; short ones close together (the text of an icon's
// label) are gathered, so that the row takes a few long conversions rather than many tiny ones.
void Compositor::ComposeMixedRow(const SurfaceView& primary, const OverlayPlacement& overlay, int y, int left,
                                 int right, std::uint32_t* outRow) {
  const std::uint8_t* primaryRow = primary.bits + static_cast<long>(y) * primary.pitch;
  int done = left;  // the row is complete up to here
  auto primaryPart = [&](int until) {
    if (until > done) RowToXrgb(primaryRow, primary.format, done, until - done, outRow + done);
    done = std::max(done, until);
  };
  auto flushShortRuns = [&] {
    if (shortRuns_.empty()) return;
    const int from = shortRuns_.front().left, to = shortRuns_.back().right;
    // The primary is converted across the whole group first and the overlay's runs are copied over
    // it; the other order would paint the primary over the overlay.
    primaryPart(to);
    mixedPixels_.resize(static_cast<std::size_t>(to - from));
    OverlayPart(overlay, y, from, to, mixedPixels_.data());
    for (const Run& run : shortRuns_) {
      std::copy(mixedPixels_.begin() + (run.left - from), mixedPixels_.begin() + (run.right - from), outRow + run.left);
    }
    shortRuns_.clear();
  };
  for (const Run& run : RunsOfRow(primary, overlay, y)) {
    // Runs cover the overlay's full width, so they are cut to the area here.
    const int from = std::max(run.left, left), to = std::min(run.right, right);
    if (from >= to) continue;
    if (to - from < kLongRun) {
      // A gap of kLongRun or more closes the group. Runs 10-20 and 40-50 are 20 pixels apart and
      // stay together; one starting at 120 is 70 past column 50, so the first two are flushed
      // before it is added.
      if (!shortRuns_.empty() && from - shortRuns_.back().right >= kLongRun) flushShortRuns();
      shortRuns_.push_back({from, to});
      continue;
    }
    // The gathered runs lie to the left of this one and must be written before `done` moves past
    // them.
    flushShortRuns();
    primaryPart(from);
    OverlayPart(overlay, y, from, to, outRow + from);
    done = to;
  }
  flushShortRuns();
  primaryPart(right);
}

// Screen columns [left, right) of row y from the overlay (nearest source pixel when stretched),
// written from `into` on.
void Compositor::OverlayPart(const OverlayPlacement& overlay, int y, int left, int right, std::uint32_t* into) {
  const RECT& src = overlay.source;
  const RECT& dst = overlay.dest;
  const int sourceWidth = src.right - src.left, destWidth = dst.right - dst.left;
  const int sourceHeight = src.bottom - src.top, destHeight = dst.bottom - dst.top;
  // Rounds down to a source row: 100 source rows shown on 200 screen rows give 51 * 100 / 200 = 25
  // for the 51st row below the top. The row lies inside the destination, so destHeight is at least
  // 1.
  const int sourceY = src.top + static_cast<int>(static_cast<long>(y - dst.top) * sourceHeight / destHeight);
  const std::uint8_t* sourceRow = overlay.surface.bits + static_cast<long>(sourceY) * overlay.surface.pitch;
  // Without horizontal stretching, screen columns map one to one and just the wanted ones are
  // converted.
  if (sourceWidth == destWidth) {
    RowToXrgb(sourceRow, overlay.surface.format, src.left + (left - dst.left), right - left, into);
    return;
  }
  // When stretched, the source row is converted in full once and then picked from, so that a
  // source pixel shown several times is converted once. From 4 columns to 8, column 5 reads 5 * 4
  // / 8 = 2.
  sourcePixels_.resize(static_cast<std::size_t>(sourceWidth));
  RowToXrgb(sourceRow, overlay.surface.format, src.left, sourceWidth, sourcePixels_.data());
  for (int x = left; x < right; ++x) {
    const long sx = static_cast<long>(x - dst.left) * sourceWidth / destWidth;
    into[x - left] = sourcePixels_[static_cast<std::size_t>(sx)];
  }
}

}  // namespace platform::ddraw
