// Fade and fog: the frames that blend the unpacked pictures into the locked overlay, and how
// each frame ends.
#include "transitions/effects_fades.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/kernel/kernel.h"
#include "transitions/blend_pictures.h"
#include "transitions/effect_pace.h"
#include "transitions/effects_frames.h"
#include "transitions/locked_pixels.h"
#include "transitions/pixel_blend.h"

namespace transitions::fades {
namespace {

using blend::BlendPictures;
using blend::LockedPixels;
using blend::PixelLayout;
using Weight = std::uint16_t;
using transitions::CountDown;
using transitions::CountUp;
using transitions::EffectPace;
using transitions::PausedFrame;

constexpr unsigned kFullWeight = 256;

// Fade levels: the old picture's weight falls from 255 by 3 (24- and 32-bit formats, 85
// frames) or from 256 by 4 (16-bit and YUV formats, 64 frames) while it stays above 0.
constexpr int kLastTrueColourFormat = 5;
constexpr unsigned kTrueColourFirstLevel = 255;
constexpr unsigned kTrueColourLevelStep = 3;
constexpr unsigned kOtherFirstLevel = 256;
constexpr unsigned kOtherLevelStep = 4;
constexpr int kFormatWithoutFadePause = 8;
constexpr DWORD kFadePauseMs = 1;

// Fog: a band of 256 blended columns moves 30 columns a frame; the 30 columns that left it
// since the previous frame get the new picture.
constexpr LONG kFogBand = 256;
constexpr LONG kFogStep = 30;

unsigned FadeFirstLevel(const BlendPictures& pictures) {
  return pictures.Layout().formatIndex <= kLastTrueColourFormat ? kTrueColourFirstLevel : kOtherFirstLevel;
}
unsigned FadeLevelStep(const BlendPictures& pictures) {
  return pictures.Layout().formatIndex <= kLastTrueColourFormat ? kTrueColourLevelStep : kOtherLevelStep;
}

// ---- Frames -------------------------------------------------------------------------------------

// Every level blends the whole screen afresh, so under a transition time the levels between two
// shown frames are passed over.
void RunFade(BlendPictures& pictures, const LockedPixels& overlay, const EffectPace& pace, const FrameEnd& frameEnd) {
  int frame = 0;
  long long step = 0;
  for (unsigned level = FadeFirstLevel(pictures); level > 0; level -= FadeLevelStep(pictures)) {
    if (!pace.EndsFrame(step++)) continue;
    pictures.BlendEverything(overlay, level);
    if (frameEnd(frame++)) return;
  }
}

// The new picture's weight of every interleaved byte of a fog frame's reach, the band's
// trailing column first. Left fog: the `passed` columns that left the band since the previous
// frame get the new picture, then weights 256 down to 1 towards the band's front. Right fog:
// the mirror image.
std::vector<Weight> FogWeights(PixelEffect effect, int bytesPerPixel, LONG passed) {
  const LONG reach = kFogBand + passed;
  std::vector<Weight> weights;
  weights.reserve(static_cast<std::size_t>(reach * bytesPerPixel));
  for (LONG j = 0; j < reach; ++j) {
    LONG weight = 0;
    if (effect == PixelEffect::LeftFog) {
      weight = j < passed ? kFullWeight : reach - j;
    } else {
      weight = j < kFogBand ? j + 1 : kFullWeight;
    }
    weights.insert(weights.end(), static_cast<std::size_t>(bytesPerPixel), static_cast<Weight>(weight));
  }
  return weights;
}

// The weights of a fog, made again only when the distance the band moved changes.
class FogFrames {
 public:
  FogFrames(BlendPictures& pictures, const LockedPixels& overlay, PixelEffect effect)
      : pictures_(pictures), overlay_(overlay), effect_(effect) {}

  // One fog frame: the `passed` columns behind the band and the band, the reach starting at
  // `reachStart`, kept on the screen.
  void Blend(LONG reachStart, LONG passed) {
    if (passed != weightsPassed_) {
      weights_ = FogWeights(effect_, pictures_.Layout().InterleavedBytes(), passed);
      weightsPassed_ = passed;
    }
    const LONG reach = kFogBand + passed;
    const LONG first = std::max<LONG>(reachStart, 0);
    const LONG last = std::min<LONG>(reachStart + reach, pictures_.Width());
    if (first >= last) return;
    const std::size_t skip = static_cast<std::size_t>(first - reachStart) *
                             static_cast<std::size_t>(pictures_.Layout().InterleavedBytes());
    pictures_.BlendColumns(overlay_, first, last, weights_.data() + skip);
  }

 private:
  BlendPictures& pictures_;
  const LockedPixels& overlay_;
  PixelEffect effect_;
  std::vector<Weight> weights_;
  LONG weightsPassed_ = -1;
};

// Left fog: band front p = 0, 30, 60, ... while p < W + 256; at the design's pace the reach is
// p - 286 to p - 1. Under a transition time the band moves further between shown frames.
void RunLeftFog(BlendPictures& pictures, const LockedPixels& overlay, LONG width, const EffectPace& pace,
                const FrameEnd& frameEnd) {
  FogFrames fog(pictures, overlay, PixelEffect::LeftFog);
  int frame = 0;
  long long step = 0;
  LONG shownFront = -kFogStep;
  for (LONG p = 0; p < width + kFogBand; p += kFogStep) {
    if (!pace.EndsFrame(step++)) continue;
    const LONG passed = p - shownFront;
    fog.Blend(p - kFogBand - passed, passed);
    shownFront = p;
    if (frameEnd(frame++)) return;
  }
}

// Right fog: band front q = W, W - 30, ... while q > -256; at the design's pace the reach is
// q + 1 to q + 286.
void RunRightFog(BlendPictures& pictures, const LockedPixels& overlay, LONG width, const EffectPace& pace,
                 const FrameEnd& frameEnd) {
  FogFrames fog(pictures, overlay, PixelEffect::RightFog);
  int frame = 0;
  long long step = 0;
  LONG shownFront = width + kFogStep;
  for (LONG q = width; q > -kFogBand; q -= kFogStep) {
    if (!pace.EndsFrame(step++)) continue;
    const LONG passed = shownFront - q;
    fog.Blend(q + 1, passed);
    shownFront = q;
    if (frameEnd(frame++)) return;
  }
}

// The frames of each effect at the design's pace, and how long one lasts: its pause, at least
// 1 ms. The overlay stays locked and nothing waits for a refresh, so a frame lasts its drawing
// time, which is not known beforehand: counting the least keeps an effect at its own pace
// unless the time set is really shorter.
EffectPace PaceOfPixelEffect(const CWallpaper& wallpaper, PixelEffect effect, const BlendPictures& pictures,
                             LONG width) {
  long long steps = 0;
  switch (effect) {
    case PixelEffect::FadeIn:
      steps = CountDown(FadeFirstLevel(pictures), 1, FadeLevelStep(pictures));
      break;
    case PixelEffect::LeftFog:
      steps = CountUp(0, width + kFogBand, kFogStep);
      break;
    case PixelEffect::RightFog:
      steps = CountDown(width, -kFogBand + 1, kFogStep);
      break;
  }
  return effects::PaceOf(wallpaper, steps, PausedFrame(kFadePauseMs));
}

}  // namespace

FrameEnd StandardFrameEnd(CWallpaper& wallpaper, PixelEffect effect) {
  if (effect == PixelEffect::FadeIn) {
    const DWORD pause = static_cast<int>(wallpaper.FormatIndex()) == kFormatWithoutFadePause ? 0 : kFadePauseMs;
    return [&wallpaper, pause](int) {
      Sleep(pause);
      return wallpaper.AbortRequested();
    };
  }
  return [&wallpaper](int) {
    if (wallpaper.AbortRequested()) return true;
    Sleep(0);
    return false;
  };
}

bool RunPixelEffect(CWallpaper& wallpaper, PixelEffect effect, const FrameEnd& frameEnd) {
  const std::optional<PixelLayout> layout = blend::LayoutOf(static_cast<int>(wallpaper.FormatIndex()));
  if (!layout) return true;
  const LONG width = static_cast<LONG>(wallpaper.effectWidth);
  const LONG height = static_cast<LONG>(wallpaper.effectHeight);
  BlendPictures pictures(*layout, width, height);
  if (!pictures.Allocated()) return true;
  {
    const LockedPixels screenBuffer(wallpaper.screenBuffer);
    if (!screenBuffer.Held()) return true;
    pictures.TakeNewPicture(screenBuffer);
  }
  const LockedPixels overlay(wallpaper.overlay);
  if (!overlay.Held()) return true;
  pictures.TakeOldPicture(overlay);

  const EffectPace pace = PaceOfPixelEffect(wallpaper, effect, pictures, width);
  switch (effect) {
    case PixelEffect::FadeIn: RunFade(pictures, overlay, pace, frameEnd); break;
    case PixelEffect::LeftFog: RunLeftFog(pictures, overlay, width, pace, frameEnd); break;
    case PixelEffect::RightFog: RunRightFog(pictures, overlay, width, pace, frameEnd); break;
  }
  return true;
}

}  // namespace transitions::fades

bool CWallpaper::FadeIn() {
  using transitions::fades::PixelEffect;
  return transitions::fades::RunPixelEffect(*this, PixelEffect::FadeIn,
                                            transitions::fades::StandardFrameEnd(*this, PixelEffect::FadeIn));
}

bool CWallpaper::LeftFog() {
  using transitions::fades::PixelEffect;
  return transitions::fades::RunPixelEffect(*this, PixelEffect::LeftFog,
                                            transitions::fades::StandardFrameEnd(*this, PixelEffect::LeftFog));
}

bool CWallpaper::RightFog() {
  using transitions::fades::PixelEffect;
  return transitions::fades::RunPixelEffect(*this, PixelEffect::RightFog,
                                            transitions::fades::StandardFrameEnd(*this, PixelEffect::RightFog));
}
