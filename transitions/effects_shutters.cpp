// Shutters and intercross: the new picture is built in interleaved stripes in the back
// buffer. Each frame adds to the previous one, so after every flip the overlay is copied back
// into the back buffer.
#include <algorithm>
#include <array>
#include <cstddef>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "transitions/effects_frames.h"

namespace {

using transitions::CountUp;
using transitions::EffectPace;
using transitions::effects::EffectArea;
using transitions::effects::FlippedFrame;
using transitions::effects::MakeRect;
using transitions::effects::PaceOf;
using transitions::effects::PauseThenStopRequested;

constexpr LONG kColumnShutterPeriod = 40;
constexpr LONG kRowShutterPeriod = 20;
constexpr DWORD kShutterPauseMs = 30;

constexpr std::size_t kHorizontalBands = 14;
constexpr std::size_t kVerticalColumns = 18;
constexpr double kBandFraction = 1.0 / 12.0;
constexpr double kColumnFraction = 0.0625;
constexpr DWORD kIntercrossPauseMs = 10;
constexpr int kBaseSpeed = 128;
constexpr LONG kBaseIntercrossStep = 10;

bool FlipAndKeepFrame(CWallpaper& wallpaper) { return wallpaper.Flip() && wallpaper.CopyOverlayToBackBuffer(); }

// Frame j (1 .. period - 1) copies the lines j, j + period, ... below `extent` of the new
// picture into the back buffer. The lines at multiples of the period are never copied. Under a
// transition time the lines of several frames are shown by one flip.
template <typename LineRect>
bool RunShutter(CWallpaper& wallpaper, LONG period, LONG extent, LineRect lineRect) {
  if (!wallpaper.PrimeChain()) return false;
  const EffectPace pace = PaceOf(wallpaper, period - 1, FlippedFrame(kShutterPauseMs));
  for (LONG j = 1; j < period; ++j) {
    for (LONG position = j; position < extent; position += period) {
      const RECT line = lineRect(position);
      if (!CWallpaper::Copy(wallpaper.backBuffer, line.left, line.top, wallpaper.screenBuffer, line)) return false;
    }
    if (!pace.EndsFrame(j - 1)) continue;
    if (!FlipAndKeepFrame(wallpaper)) return false;
    if (PauseThenStopRequested(wallpaper, kShutterPauseMs)) return true;
  }
  return true;
}

// The stripes of an intercross along one axis: boundary 0 is 0, boundary i + 1 is
// trunc(boundary i + extent x fraction) in double precision; stripe i ends at
// min(extent, boundary i + 1) and is empty when that is not past its start.
template <std::size_t Count>
struct Stripes {
  std::array<LONG, Count + 1> bounds{};
  LONG extent = 0;

  Stripes(LONG stripeExtent, double fraction) : extent(stripeExtent) {
    const double width = static_cast<double>(stripeExtent) * fraction;
    for (std::size_t i = 0; i < Count; ++i) bounds[i + 1] = static_cast<LONG>(bounds[i] + width);
  }
  LONG Start(std::size_t i) const { return bounds[i]; }
  LONG End(std::size_t i) const { return std::min(extent, bounds[i + 1]); }
  bool Empty(std::size_t i) const { return End(i) <= Start(i); }
};

LONG IntercrossStep(int effectSpeed) { return ((effectSpeed - kBaseSpeed) / kBaseSpeed + 1) * kBaseIntercrossStep; }

// Clears the overlay to the desktop colour, primes the chain, slides the stripes in by a = 0,
// v, 2v, ... while a < `slideExtent` (frame 0 shows only the colour) and ends with a checked
// final copy, also after an abort. Under a transition time the stripes slide by larger steps:
// the distances between two shown frames are passed over.
template <std::size_t Count, typename StripeCopy>
bool RunIntercross(CWallpaper& wallpaper, bool fillMustSucceed, LONG slideExtent, const Stripes<Count>& stripes,
                   StripeCopy stripeCopy) {
  const bool filled = wallpaper.overlay != nullptr && wallpaper.overlay->Fill(wallpaper.DesktopColour());
  if (fillMustSucceed && !filled) return false;
  if (!wallpaper.PrimeChain()) return false;
  const LONG step = IntercrossStep(wallpaper.effectSpeed);
  const EffectPace pace = PaceOf(wallpaper, CountUp(0, slideExtent, step), FlippedFrame(kIntercrossPauseMs));
  long long frame = 0;
  for (LONG a = 0; a < slideExtent; a += step) {
    if (!pace.EndsFrame(frame++)) continue;
    for (std::size_t i = 0; i < Count; ++i) {
      if (a > 0 && !stripes.Empty(i) && !stripeCopy(i, a, stripes.Start(i), stripes.End(i))) return false;
    }
    if (!FlipAndKeepFrame(wallpaper)) return false;
    if (PauseThenStopRequested(wallpaper, kIntercrossPauseMs)) break;
  }
  return wallpaper.FinalCopy();
}

}  // namespace

bool CWallpaper::VerticalShutter() {
  const EffectArea area = EffectArea::Of(*this);
  return RunShutter(*this, kColumnShutterPeriod, area.width, [area](LONG x) {
    return MakeRect(x, 0, std::min(area.width, x + 1), area.height);
  });
}

bool CWallpaper::HorizontalShutter() {
  const EffectArea area = EffectArea::Of(*this);
  return RunShutter(*this, kRowShutterPeriod, area.height,
                    [area](LONG y) { return MakeRect(0, y, area.width, y + 1); });
}

// Fourteen bands of H/12 rows: even bands slide in from the left, odd ones from the right.
bool CWallpaper::HorizontalIntercross() {
  const EffectArea area = EffectArea::Of(*this);
  const LONG w = area.width;
  const Stripes<kHorizontalBands> bands(area.height, kBandFraction);
  return RunIntercross(*this, true, w, bands, [this, w](std::size_t band, LONG a, LONG top, LONG end) {
    if (band % 2 == 0) return Copy(backBuffer, 0, top, screenBuffer, MakeRect(w - a, top, w, end));
    return Copy(backBuffer, w - a, top, screenBuffer, MakeRect(0, top, a, end));
  });
}

// Eighteen columns of W/16 pixels: even columns slide down from the top, odd ones up from the
// bottom. The result of the fill is not looked at.
bool CWallpaper::VerticalIntercross() {
  const EffectArea area = EffectArea::Of(*this);
  const LONG h = area.height;
  const Stripes<kVerticalColumns> columns(area.width, kColumnFraction);
  return RunIntercross(*this, false, h, columns, [this, h](std::size_t column, LONG a, LONG left, LONG end) {
    if (column % 2 == 0) return Copy(backBuffer, left, 0, screenBuffer, MakeRect(left, h - a, end, h));
    return Copy(backBuffer, left, h - a, screenBuffer, MakeRect(left, 0, end, std::min(h, a)));
  });
}
