// Clock, rings, crosses and zoom: the new picture appears along shapes centred on the screen.
// The clock and the rings copy small square blocks along a hand or a circle, the crosses copy
// rectangles of the screen buffer, and the zoom stretches the whole new picture onto the overlay.
#include <array>
#include <optional>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "engine/wallpaper.h"
#include "platform/kernel/kernel.h"
#include "transitions/effects_frames.h"
#include "transitions/shape_geometry.h"

namespace {

namespace shapes = transitions::shapes;
using transitions::CountDown;
using transitions::CountUp;
using transitions::EffectPace;
using transitions::PausedFrame;
using transitions::effects::FlippedFrame;
using transitions::effects::PaceOf;
using transitions::effects::PauseThenStopRequested;

constexpr DWORD kClockPauseMs = 0;
constexpr DWORD kRingBlockPauseMs = 0;
constexpr DWORD kRingOutwardPauseMs = 0;
constexpr DWORD kRingInwardPauseMs = 10;
constexpr DWORD kCrossPauseMs = 3;
constexpr DWORD kZoomPauseMs = 1;

LONG EffectWidth(const CWallpaper& wallpaper) { return static_cast<LONG>(wallpaper.effectWidth); }
LONG EffectHeight(const CWallpaper& wallpaper) { return static_cast<LONG>(wallpaper.effectHeight); }

enum class BlockCopy { OffScreen, Copied, Failed };

// Copies the block of the screen buffer at `at`, moved onto the screen, into the back buffer at
// the same place.
BlockCopy CopyBlock(CWallpaper& wallpaper, POINT at, LONG side) {
  const std::optional<POINT> block =
      shapes::ClipBlock(at.x, at.y, side, EffectWidth(wallpaper), EffectHeight(wallpaper));
  if (!block) return BlockCopy::OffScreen;
  const RECT source{block->x, block->y, block->x + side, block->y + side};
  const bool copied = CWallpaper::Copy(wallpaper.backBuffer, block->x, block->y, wallpaper.screenBuffer, source);
  return copied ? BlockCopy::Copied : BlockCopy::Failed;
}

// Copies a part of the screen buffer into `target`; a part without pixels has nothing to draw.
bool CopyPart(CWallpaper& wallpaper, CSurface* target, const shapes::ScreenPart& part) {
  if (part.Empty()) return true;
  return CWallpaper::Copy(target, part.x, part.y, wallpaper.screenBuffer, part.source);
}

template <std::size_t N>
bool CopyParts(CWallpaper& wallpaper, CSurface* target, const std::array<shapes::ScreenPart, N>& parts) {
  for (const shapes::ScreenPart& part : parts) {
    if (!CopyPart(wallpaper, target, part)) return false;
  }
  return true;
}

// Shows the back buffer and copies the overlay back, so that both buffers hold the frame.
bool ShowAndKeepFrame(CWallpaper& wallpaper) { return wallpaper.Flip() && wallpaper.CopyOverlayToBackBuffer(); }

// The hand of one angle, from the centre to the corner distance. Results are not tested.
void DrawClockHand(CWallpaper& wallpaper, const shapes::ClockHand& hand, float angle) {
  const float halfWidth = static_cast<float>(wallpaper.effectWidth >> 1);
  const float halfHeight = static_cast<float>(wallpaper.effectHeight >> 1);
  for (float d = 0.0f; d <= hand.radius; d += 1.0f) {
    CopyBlock(wallpaper, shapes::ClockHandPoint(d, angle, halfWidth, halfHeight), hand.side);
  }
}

enum class RingDirection { Outward, Inward };

// One ring of blocks at `radius` with `count` as its angular count. Inward rings pause after
// every block copied. False at the first failed copy.
bool DrawRing(CWallpaper& wallpaper, const shapes::RingPlan& plan, LONG radius, LONG count, RingDirection direction) {
  const float step = shapes::RingAngleStep(count);
  const bool inward = direction == RingDirection::Inward;
  for (float angle = shapes::RingFirstAngle();
       inward ? shapes::RingInwardAngleInRange(angle) : shapes::RingOutwardAngleInRange(angle); angle += step) {
    const POINT at = shapes::RingPoint(radius, angle, wallpaper.effectWidth, wallpaper.effectHeight);
    const BlockCopy copy = CopyBlock(wallpaper, at, plan.side);
    if (copy == BlockCopy::Failed) return false;
    if (inward && copy == BlockCopy::Copied) Sleep(kRingBlockPauseMs);
  }
  return true;
}

// The angles of the clock hand, one a frame.
long long ClockFrames() {
  long long frames = 0;
  for (float angle = shapes::ClockFirstAngle(); shapes::ClockAngleInRange(angle); angle = shapes::NextClockAngle(angle)) {
    ++frames;
  }
  return frames;
}

shapes::RingPlan RingPlanOf(const CWallpaper& wallpaper) {
  return shapes::RingPlanOf(wallpaper.effectWidth, wallpaper.effectHeight, wallpaper.effectBlockSize,
                            wallpaper.effectSpeed);
}

}  // namespace

// A hand sweeps one turn clockwise from -45 degrees, one degree a frame; behind it the new
// picture fills the screen like a wedge. Under a transition time one flip shows the hands of
// several degrees.
bool CWallpaper::ClockPointer() {
  const shapes::ClockHand hand = shapes::ClockHandOf(effectWidth, effectHeight, effectBlockSize, effectSpeed);
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, ClockFrames(), FlippedFrame(kClockPauseMs));
  long long step = 0;
  for (float angle = shapes::ClockFirstAngle(); shapes::ClockAngleInRange(angle);
       angle = shapes::NextClockAngle(angle)) {
    DrawClockHand(*this, hand, angle);
    if (!pace.EndsFrame(step++)) continue;
    Flip();
    CopyOverlayToBackBuffer();
    if (PauseThenStopRequested(*this, kClockPauseMs)) break;
  }
  return FinalCopy();
}

// Rings of blocks from the centre outwards, one ring a frame (several under a transition time).
bool CWallpaper::CycleZoomOut() {
  const shapes::RingPlan plan = RingPlanOf(*this);
  if (!PrimeChain()) return false;
  const EffectPace pace =
      PaceOf(*this, CountUp(0, plan.radius + 1LL, plan.ringStep), FlippedFrame(kRingOutwardPauseMs));
  long long step = 0;
  LONG count = plan.count;
  for (LONG radius = 0; radius <= plan.radius; radius += plan.ringStep) {
    count -= plan.countStep;
    if (!DrawRing(*this, plan, radius, count, RingDirection::Outward)) return false;
    if (!pace.EndsFrame(step++)) continue;
    if (!ShowAndKeepFrame(*this)) return false;
    if (PauseThenStopRequested(*this, kRingOutwardPauseMs)) break;
  }
  return FinalCopy();
}

// Rings of blocks from the corner distance inwards, one ring a frame (several under a
// transition time). The closing copy is not checked.
bool CWallpaper::CycleZoomIn() {
  const shapes::RingPlan plan = RingPlanOf(*this);
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, CountDown(plan.radius, 1, plan.ringStep), FlippedFrame(kRingInwardPauseMs));
  long long step = 0;
  LONG count = plan.count;
  for (LONG radius = plan.radius; radius > 0; radius -= plan.ringStep) {
    count -= plan.countStep;
    if (!DrawRing(*this, plan, radius, count, RingDirection::Inward)) return false;
    if (!pace.EndsFrame(step++)) continue;
    if (!ShowAndKeepFrame(*this)) return false;
    if (PauseThenStopRequested(*this, kRingInwardPauseMs)) break;
  }
  Copy(backBuffer, 0, 0, screenBuffer, ScreenRect());
  Flip();
  return true;
}

// The four quarters of the new picture slide in diagonally from the corners; at the last
// frame they meet at the centre. No closing copy. Under a transition time they slide by larger
// steps.
bool CWallpaper::CrossIn() {
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, shapes::kCrossFrames, FlippedFrame(kCrossPauseMs));
  for (int i = 1; i <= shapes::kCrossFrames; ++i) {
    if (!pace.EndsFrame(i - 1)) continue;
    if (!CopyParts(*this, backBuffer, shapes::CrossInParts(effectWidth, effectHeight, i))) return false;
    if (!ShowAndKeepFrame(*this)) return false;
    if (PauseThenStopRequested(*this, kCrossPauseMs)) break;
  }
  return true;
}

// Eight stripes spread from the centre as a cross. The closing copy is not checked, its flip is.
// Under a transition time one flip shows the stripes of several frames.
bool CWallpaper::CrossStripes() {
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, shapes::kCrossFrames + 1, FlippedFrame(kCrossPauseMs));
  for (int k = 0; k <= shapes::kCrossFrames; ++k) {
    if (!CopyParts(*this, backBuffer, shapes::CrossStripeParts(effectWidth, effectHeight, k))) return false;
    if (!pace.EndsFrame(k)) continue;
    if (PauseThenStopRequested(*this, kCrossPauseMs)) break;
    if (!ShowAndKeepFrame(*this)) return false;
  }
  Copy(backBuffer, 0, 0, screenBuffer, ScreenRect());
  return Flip();
}

// Corner rectangles of the new picture grow towards the centre, drawn straight onto the
// overlay. No closing copy. Under a transition time they grow by larger steps.
bool CWallpaper::CrossCorners() {
  if (!PrimeChain()) return false;
  const EffectPace pace = PaceOf(*this, shapes::kCrossFrames, PausedFrame(kCrossPauseMs));
  for (int i = 1; i <= shapes::kCrossFrames; ++i) {
    if (!pace.EndsFrame(i - 1)) continue;
    if (!CopyParts(*this, overlay, shapes::CrossCornerParts(effectWidth, effectHeight, i))) return false;
    if (PauseThenStopRequested(*this, pace.PauseMs(kCrossPauseMs))) break;
  }
  return true;
}

// The whole new picture, scaled down to a centred rectangle of the screen's shape, grows to
// the full screen on the overlay. The stretching copies and the closing copy are not checked.
// Under a transition time it grows by larger steps.
bool CWallpaper::ZoomIn() {
  const LONG width = EffectWidth(*this);
  const LONG height = EffectHeight(*this);
  const LONG halfWidth = static_cast<LONG>(effectWidth >> 1);
  const EffectPace pace = PaceOf(*this, CountUp(shapes::kZoomFirstHalfWidth, halfWidth, shapes::kZoomHalfWidthStep),
                                 PausedFrame(kZoomPauseMs));
  long long step = 0;
  for (LONG c = shapes::kZoomFirstHalfWidth; c < halfWidth; c += shapes::kZoomHalfWidthStep) {
    if (!pace.EndsFrame(step++)) continue;
    const RECT target = shapes::ZoomInRect(effectWidth, effectHeight, c);
    if (overlay && screenBuffer) {
      overlay->Blt(target.left, target.top, target.right, target.bottom, screenBuffer, 0, 0, width, height,
                   DDBLT_WAIT, nullptr);
    }
    if (PauseThenStopRequested(*this, pace.PauseMs(kZoomPauseMs))) break;
  }
  Copy(backBuffer, 0, 0, screenBuffer, ScreenRect());
  Flip();
  return true;
}
