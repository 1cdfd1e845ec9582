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
#include "transitions/locked_pixels.h"
#include "transitions/pixel_blend.h"

namespace transitions::fades {
namespace {

using blend::BlendPictures;
using blend::LockedPixels;
using blend::PixelLayout;
using Weight = std::uint16_t;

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
constexpr LONG kFogReach = kFogBand + kFogStep;  // columns one frame writes

// ---- Frames -------------------------------------------------------------------------------------

void RunFade(BlendPictures& pictures, const LockedPixels& overlay, const FrameEnd& frameEnd) {
  const bool trueColour = pictures.Layout().formatIndex <= kLastTrueColourFormat;
  const unsigned first = trueColour ? kTrueColourFirstLevel : kOtherFirstLevel;
  const unsigned step = trueColour ? kTrueColourLevelStep : kOtherLevelStep;
  int frame = 0;
  for (unsigned level = first; level > 0; level -= step) {
    pictures.BlendEverything(overlay, level);
    if (frameEnd(frame++)) return;
  }
}

// The new picture's weight of every interleaved byte of the fog's reach, the band's trailing
// column first. Left fog: 30 columns of the new picture, then weights 256 down to 1 towards the band's
// front. Right fog: the mirror image.
std::vector<Weight> FogWeights(PixelEffect effect, int bytesPerPixel) {
  std::vector<Weight> weights;
  weights.reserve(static_cast<std::size_t>(kFogReach * bytesPerPixel));
  for (LONG j = 0; j < kFogReach; ++j) {
    LONG weight = 0;
    if (effect == PixelEffect::LeftFog) {
      weight = j < kFogStep ? kFullWeight : kFogReach - j;
    } else {
      weight = j < kFogBand ? j + 1 : kFullWeight;
    }
    weights.insert(weights.end(), static_cast<std::size_t>(bytesPerPixel), static_cast<Weight>(weight));
  }
  return weights;
}

// One fog frame: the columns of the reach that starts at `reachStart`, kept on the screen.
void BlendFogFrame(BlendPictures& pictures, const LockedPixels& overlay, const std::vector<Weight>& weights,
                   LONG reachStart) {
  const LONG first = std::max<LONG>(reachStart, 0);
  const LONG last = std::min<LONG>(reachStart + kFogReach, pictures.Width());
  if (first >= last) return;
  const std::size_t skip = static_cast<std::size_t>(first - reachStart) *
                           static_cast<std::size_t>(pictures.Layout().InterleavedBytes());
  pictures.BlendColumns(overlay, first, last, weights.data() + skip);
}

// Left fog: band front p = 0, 30, 60, ... while p < W + 256; the reach is p - 286 to p - 1.
void RunLeftFog(BlendPictures& pictures, const LockedPixels& overlay, LONG width, const FrameEnd& frameEnd) {
  const std::vector<Weight> weights = FogWeights(PixelEffect::LeftFog, pictures.Layout().InterleavedBytes());
  int frame = 0;
  for (LONG p = 0; p < width + kFogBand; p += kFogStep) {
    BlendFogFrame(pictures, overlay, weights, p - kFogReach);
    if (frameEnd(frame++)) return;
  }
}

// Right fog: band front q = W, W - 30, ... while q > -256; the reach is q + 1 to q + 286.
void RunRightFog(BlendPictures& pictures, const LockedPixels& overlay, LONG width, const FrameEnd& frameEnd) {
  const std::vector<Weight> weights = FogWeights(PixelEffect::RightFog, pictures.Layout().InterleavedBytes());
  int frame = 0;
  for (LONG q = width; q > -kFogBand; q -= kFogStep) {
    BlendFogFrame(pictures, overlay, weights, q + 1);
    if (frameEnd(frame++)) return;
  }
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

  switch (effect) {
    case PixelEffect::FadeIn: RunFade(pictures, overlay, frameEnd); break;
    case PixelEffect::LeftFog: RunLeftFog(pictures, overlay, width, frameEnd); break;
    case PixelEffect::RightFog: RunRightFog(pictures, overlay, width, frameEnd); break;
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
