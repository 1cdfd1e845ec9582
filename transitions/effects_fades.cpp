#include "transitions/effects_fades.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "platform/kernel/kernel.h"
#include "transitions/pixel_blend.h"

namespace transitions::fades {
namespace {

using blend::PixelLayout;
using Byte = std::uint8_t;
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

// Surface memory held through a lock (whole surface, DDLOCK_WAIT), given back when the holder
// ends. A failed lock holds nothing, and then no memory is touched.
class LockedPixels {
 public:
  explicit LockedPixels(CSurface* surface) {
    IDirectDrawSurface7* face = surface ? surface->Interface() : nullptr;
    if (!face) return;
    DDSURFACEDESC2 desc = EmptySurfaceDesc();
    if (FAILED(face->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return;
    surface_ = face;
    if (!desc.lpSurface) return;
    bits_ = static_cast<Byte*>(desc.lpSurface);
    pitch_ = desc.lPitch;
    width_ = static_cast<LONG>(desc.dwWidth);
    height_ = static_cast<LONG>(desc.dwHeight);
  }
  ~LockedPixels() {
    if (surface_) surface_->Unlock(nullptr);
  }
  LockedPixels(const LockedPixels&) = delete;
  LockedPixels& operator=(const LockedPixels&) = delete;

  bool Held() const { return bits_ != nullptr; }
  Byte* Row(LONG y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
  LONG Width() const { return width_; }
  LONG Height() const { return height_; }

 private:
  IDirectDrawSurface7* surface_ = nullptr;
  Byte* bits_ = nullptr;
  long pitch_ = 0;
  LONG width_ = 0;
  LONG height_ = 0;
};

std::unique_ptr<Byte[]> AllocateBytes(std::size_t count) { return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[count]); }

// The old and the new picture unpacked once, row after row, and the blends of a frame written
// from them into the locked overlay. Everything a frame needs is allocated here, before the
// first frame.
class BlendPictures {
 public:
  BlendPictures(const PixelLayout& layout, LONG width, LONG height)
      : layout_(layout), width_(std::max<LONG>(width, 0)), height_(std::max<LONG>(height, 0)) {
    stride_ = static_cast<std::size_t>(width_);
    rowBytes_ = layout_.EntryRowBytes(stride_);
    const std::size_t bytes = rowBytes_ * static_cast<std::size_t>(height_);
    oldEntries_ = AllocateBytes(bytes);
    newEntries_ = AllocateBytes(bytes);
    if (layout_.planar) blendedRow_ = AllocateBytes(rowBytes_);
  }

  bool Allocated() const { return oldEntries_ && newEntries_ && (!layout_.planar || blendedRow_); }

  // The area written is the effect's area, kept inside both surfaces.
  void TakeNewPicture(const LockedPixels& screenBuffer) {
    FitInside(screenBuffer);
    Unpack(screenBuffer, newEntries_.get());
  }
  void TakeOldPicture(const LockedPixels& overlay) {
    FitInside(overlay);
    Unpack(overlay, oldEntries_.get());
    if (layout_.entryBytes == 4) {
      for (LONG y = 0; y < height_; ++y) {
        blend::CarryFourthBytes(OldRow(y), NewRow(y), static_cast<std::size_t>(width_));
      }
    }
  }

  LONG Width() const { return width_; }
  const PixelLayout& Layout() const { return layout_; }

  // Every pixel with the old picture's weight `oldWeight`.
  void BlendEverything(const LockedPixels& overlay, unsigned oldWeight) {
    const std::size_t pixels = static_cast<std::size_t>(width_);
    for (LONG y = 0; y < height_; ++y) {
      if (layout_.planar) {
        for (int plane = 0; plane < kPlanes; ++plane) {
          const std::size_t at = PlaneOffset(plane);
          blend::BlendUniform(OldRow(y) + at, NewRow(y) + at, blendedRow_.get() + at, pixels, oldWeight);
        }
        blend::PackRow(layout_, blendedRow_.get(), SurfaceAt(overlay, y, 0), pixels, stride_);
      } else {
        blend::BlendUniform(OldRow(y), NewRow(y), SurfaceAt(overlay, y, 0), layout_.EntryRowBytes(pixels), oldWeight);
      }
    }
  }

  // Columns first to last - 1 (inside the area) with the new picture's weights, one for every
  // interleaved byte of a pixel, starting with those of column `first`.
  void BlendColumns(const LockedPixels& overlay, LONG first, LONG last, const Weight* newWeights) {
    if (first >= last) return;
    const std::size_t pixels = static_cast<std::size_t>(last - first);
    const std::size_t skip = layout_.planar ? static_cast<std::size_t>(first)
                                            : layout_.EntryRowBytes(static_cast<std::size_t>(first));
    for (LONG y = 0; y < height_; ++y) {
      if (layout_.planar) {
        for (int plane = 0; plane < kPlanes; ++plane) {
          const std::size_t at = PlaneOffset(plane) + skip;
          blend::BlendWeighted(OldRow(y) + at, NewRow(y) + at, newWeights, blendedRow_.get() + at, pixels);
        }
        blend::PackRow(layout_, blendedRow_.get() + skip, SurfaceAt(overlay, y, first), pixels, stride_);
      } else {
        blend::BlendWeighted(OldRow(y) + skip, NewRow(y) + skip, newWeights, SurfaceAt(overlay, y, first),
                             layout_.EntryRowBytes(pixels));
      }
    }
  }

 private:
  static constexpr int kPlanes = 3;

  void FitInside(const LockedPixels& surface) {
    width_ = std::min(width_, surface.Width());
    height_ = std::min(height_, surface.Height());
  }

  void Unpack(const LockedPixels& surface, Byte* entries) {
    for (LONG y = 0; y < height_; ++y) {
      blend::UnpackRow(layout_, surface.Row(y), entries + RowOffset(y), static_cast<std::size_t>(width_), stride_);
    }
  }

  std::size_t RowOffset(LONG y) const { return rowBytes_ * static_cast<std::size_t>(y); }
  std::size_t PlaneOffset(int plane) const { return stride_ * static_cast<std::size_t>(plane); }
  const Byte* OldRow(LONG y) const { return oldEntries_.get() + RowOffset(y); }
  Byte* NewRow(LONG y) { return newEntries_.get() + RowOffset(y); }
  Byte* SurfaceAt(const LockedPixels& surface, LONG y, LONG x) const {
    return surface.Row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(layout_.surfaceBytes);
  }

  PixelLayout layout_;
  LONG width_;
  LONG height_;
  std::size_t stride_ = 0;  // pixels of an unpacked row, and the distance between its planes
  std::size_t rowBytes_ = 0;
  std::unique_ptr<Byte[]> oldEntries_;
  std::unique_ptr<Byte[]> newEntries_;
  std::unique_ptr<Byte[]> blendedRow_;
};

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

// The new picture's weight of every interleaved byte of the fog's reach, the band's trailing column
// first. Left fog: 30 columns of the new picture, then weights 256 down to 1 towards the band's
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
