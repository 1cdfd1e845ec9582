// Fade and fog of the preview: the two pictures read into colour tables of one four-byte entry
// per pixel (one byte per channel, at the channel's own depth) and mixed with the processor.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "options/demo_effect_frame.h"
#include "options/demo_effects.h"

namespace demo_effects {
namespace {

// How the three channels of a pixel lie in surface memory.
enum class ChannelLayout {
  Bytes,   // 24 or 32 bits: one byte each, the first three bytes (a fourth byte is kept)
  Rgb565,  // 16 bits: bits 11-15, 5-10, 0-4
  Rgb555,  // 16 bits: bits 10-14, 5-9, 0-4 (bit 15 is kept)
};

// bytesPerPixel is the distance between pixels in the surface only; colour table entries stay four
// bytes apart in each layout.
struct PixelLayout {
  ChannelLayout channels = ChannelLayout::Bytes;
  int bytesPerPixel = 4;
};

using ColourTable = std::vector<std::uint8_t>;  // four bytes a pixel, row after row

// A locked surface; unlocked when it goes.
class LockedSurface {
 public:
  // Lock needs dwSize filled in beforehand. A missing surface or a failed lock leaves Locked()
  // false, and Format() and Row() have meaning only while it is true.
  explicit LockedSurface(CSurface& surface) : surface_(surface.Interface()) {
    std::memset(&desc_, 0, sizeof(desc_));
    desc_.dwSize = sizeof(desc_);
    if (surface_ && surface_->Lock(nullptr, &desc_, DDLOCK_WAIT, nullptr) == DD_OK) locked_ = true;
  }
  ~LockedSurface() { Unlock(); }
  LockedSurface(const LockedSurface&) = delete;
  LockedSurface& operator=(const LockedSurface&) = delete;

  bool Locked() const { return locked_; }
  const DDPIXELFORMAT& Format() const { return desc_.ddpfPixelFormat; }
  // Rows are found through the pitch, which can be larger than the width times the bytes per
  // pixel.
  std::uint8_t* Row(int y) const { return static_cast<std::uint8_t*>(desc_.lpSurface) + desc_.lPitch * y; }
  void Unlock() {
    if (locked_) surface_->Unlock(nullptr);
    // Clearing the flag keeps the destructor from unlocking a second time after an explicit call.
    locked_ = false;
  }

 private:
  IDirectDrawSurface7* surface_;
  DDSURFACEDESC2 desc_;
  bool locked_ = false;
};

std::uint16_t Load16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Store16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// The 16-bit channels keep their own range instead of being widened to 8 bits: 0xF81F read as
// 5-6-5 gives 31, 0, 31. WritePixel can then put them back by shifting alone.
void ReadPixel(const PixelLayout& layout, const std::uint8_t* pixel, std::uint8_t* entry) {
  if (layout.channels == ChannelLayout::Bytes) {
    std::memcpy(entry, pixel, 3);
    return;
  }
  const std::uint16_t v = Load16(pixel);
  const bool wide = layout.channels == ChannelLayout::Rgb565;
  entry[0] = static_cast<std::uint8_t>(wide ? v >> 11 : (v >> 10) & 0x1F);
  entry[1] = static_cast<std::uint8_t>(wide ? (v >> 5) & 0x3F : (v >> 5) & 0x1F);
  entry[2] = static_cast<std::uint8_t>(v & 0x1F);
}

// Expects each channel within its layout's depth, as nothing is masked here. Mix guarantees that,
// because a weighted mean never exceeds the larger of its two inputs.
void WritePixel(const PixelLayout& layout, const std::uint8_t* channels, std::uint8_t* pixel) {
  if (layout.channels == ChannelLayout::Bytes) {
    std::memcpy(pixel, channels, 3);
    return;
  }
  if (layout.channels == ChannelLayout::Rgb565) {
    Store16(pixel, static_cast<std::uint16_t>(channels[0] << 11 | channels[1] << 5 | channels[2]));
  } else {
    const std::uint16_t kept = Load16(pixel) & 0x8000;
    Store16(pixel, static_cast<std::uint16_t>(kept | channels[0] << 10 | channels[1] << 5 | channels[2]));
  }
}

// The surface must be locked and at least w x h. A 200 x 150 picture gives 120,000 bytes, with
// pixel (x, y) at (y * w + x) * 4.
ColourTable ReadTable(const LockedSurface& surface, const PixelLayout& layout, int w, int h) {
  ColourTable table(static_cast<std::size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = surface.Row(y);
    std::uint8_t* entries = table.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) ReadPixel(layout, row + x * layout.bytesPerPixel, entries + x * 4);
  }
  return table;
}

// The fade reads 5-6-5 pixels and 24- and 32-bit pixels; nothing else.
std::optional<PixelLayout> FadeLayout(const DDPIXELFORMAT& format) {
  switch (format.dwRGBBitCount) {
    case 16:
      if (format.dwRBitMask != 0xF800) return std::nullopt;
      return PixelLayout{ChannelLayout::Rgb565, 2};
    case 24:
      return PixelLayout{ChannelLayout::Bytes, 3};
    case 32:
      return PixelLayout{ChannelLayout::Bytes, 4};
    default:
      return std::nullopt;
  }
}

// The fog knows five layouts by their masks.
std::optional<PixelLayout> FogLayout(const DDPIXELFORMAT& format) {
  const DWORD r = format.dwRBitMask, g = format.dwGBitMask, b = format.dwBBitMask;
  const int bytes = static_cast<int>(format.dwRGBBitCount / 8);
  // Red and blue may be swapped, because the channels are all mixed alike and go back where they
  // came from; only the position and width of each field matter.
  if (g == 0xFF00 && ((r == 0xFF0000 && b == 0xFF) || (r == 0xFF && b == 0xFF0000)) && (bytes == 3 || bytes == 4)) {
    return PixelLayout{ChannelLayout::Bytes, bytes};
  }
  if (bytes != 2) return std::nullopt;
  if (r == 0x7C00 && g == 0x3E0 && b == 0x1F) return PixelLayout{ChannelLayout::Rgb555, 2};
  if (g == 0x7E0 && ((r == 0x1F && b == 0xF800) || (r == 0xF800 && b == 0x1F))) {
    return PixelLayout{ChannelLayout::Rgb565, 2};
  }
  return std::nullopt;
}

// out = (old x (256 - w) + new x w) >> 8 for the three channels of one pixel.
void Mix(const std::uint8_t* older, const std::uint8_t* newer, unsigned newWeight, std::uint8_t* out) {
  // With old 100, new 200 and weight 64 this gives (19200 + 12800) >> 8 = 125. Weight 0 returns
  // the old value exactly and weight 256 the new one.
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<std::uint8_t>((older[c] * (256 - newWeight) + newer[c] * newWeight) >> 8);
}

// The weight of the new picture in column x with the fog's edge at p.
using FogWeight = unsigned (*)(int x, int p);
// The weight grows by 2 per column behind the edge and is full after 128 columns: with p = 100,
// column 90 gets 20 and column 0 gets 200.
unsigned LeftFogWeight(int x, int p) { return x < p ? static_cast<unsigned>(std::min(256, 2 * (p - x))) : 0; }
unsigned RightFogWeight(int x, int p) { return x > p ? static_cast<unsigned>(std::min(256, 2 * (x - p))) : 0; }

// `edges` calls the frame function it is given once per edge position and must return as soon as
// that answers false.
template <typename EdgePositions>
bool Fog(CDemoTransition& runner, FogWeight weightOf, EdgePositions edges) {
  return RunEffectBody(runner, [&] {
    const int w = runner.Width(), h = runner.Height();
    std::optional<PixelLayout> layout;
    {
      // This first lock only learns the pixel format. Each lock has its own block so that it is
      // released before the next step uses the surface.
      LockedSurface shown(runner.Shown());
      if (!shown.Locked()) return EffectEnd::NoFinalCopy;
      layout = FogLayout(shown.Format());
    }
    // An unknown format skips the animation, but the final copy still brings up the new picture.
    if (!layout) return EffectEnd::FinalCopy;
    ColourTable newer, older;
    {
      LockedSurface next(runner.NextPicture());
      if (!next.Locked()) return EffectEnd::FinalCopy;
      newer = ReadTable(next, *layout, w, h);
    }
    {
      LockedSurface shown(runner.Shown());
      if (!shown.Locked()) return EffectEnd::FinalCopy;
      older = ReadTable(shown, *layout, w, h);
    }
    // The weight last drawn in each column. It changes only when the lock succeeded, so a column
    // missed in one frame is still drawn in a later one.
    std::vector<unsigned> lastWeight(static_cast<std::size_t>(w), 0);
    edges([&](int p) {
      {
        LockedSurface shown(runner.Shown());
        if (shown.Locked()) {
          for (int x = 0; x < w; ++x) {
            const unsigned weight = weightOf(x, p);
            // Columns the fog has not reached still hold the old picture, and those already
            // written at full weight hold the new one; skipping both limits the work to the moving
            // band.
            if (weight == 0 || (weight == 256 && lastWeight[static_cast<std::size_t>(x)] == 256)) continue;
            lastWeight[static_cast<std::size_t>(x)] = weight;
            for (int y = 0; y < h; ++y) {
              const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
              std::uint8_t mixed[3];
              // Mixing starts from the two saved tables, not from what the buffer shows, so
              // rounding does not build up from frame to frame.
              Mix(&older[at], &newer[at], weight, mixed);
              WritePixel(*layout, mixed, shown.Row(y) + x * layout->bytesPerPixel);
            }
          }
        }
      }
      // The lock has ended by now: DirectDraw does not blit a surface while it is locked.
      if (runner.FrameShown(20)) {
        Sleep(20);
        runner.ShowFrame();
      }
      return !runner.StopRequested();
    });
    return EffectEnd::FinalCopy;
  });
}

// Matches the fog weights, which gain 2 per column and so need 128 columns to reach 256.
constexpr int kFogBand = 128;
constexpr int kFogStep = 10;

}  // namespace

// Each frame rewrites the whole shown buffer from the saved tables. The layout found on the new
// picture is used for both buffers, so they must share one pixel format.
bool FadeIn(CDemoTransition& runner) {
  return RunEffectBody(runner, [&runner] {
    const int w = runner.Width(), h = runner.Height();
    std::optional<PixelLayout> layout;
    ColourTable newer, older;
    {
      LockedSurface next(runner.NextPicture());
      if (!next.Locked()) return EffectEnd::NoFinalCopy;
      layout = FadeLayout(next.Format());
      // Returning from inside the block also unlocks the surface, so the final copy made by
      // RunEffectBody finds it free.
      if (!layout) return EffectEnd::FinalCopy;
      newer = ReadTable(next, *layout, w, h);
    }
    {
      LockedSurface shown(runner.Shown());
      if (!shown.Locked()) return EffectEnd::FinalCopy;
      older = ReadTable(shown, *layout, w, h);
    }
    // n runs 255, 252, ... 3, which makes 85 frames with the new picture's weight going from 1 to
    // 253. Full weight is never drawn here; the final copy supplies it.
    for (int n = 255; n > 0; n -= 3) {
      {
        LockedSurface shown(runner.Shown());
        if (shown.Locked()) {
          for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
              const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 4;
              std::uint8_t mixed[3];
              Mix(&older[at], &newer[at], static_cast<unsigned>(256 - n), mixed);
              WritePixel(*layout, mixed, shown.Row(y) + x * layout->bytesPerPixel);
            }
          }
        }
      }
      if (runner.FrameShown(13)) {
        runner.ShowFrame();
        Sleep(13);
      }
      // A stop leaves the loop only, so the preview jumps to the finished new picture.
      if (runner.StopRequested()) break;
    }
    return EffectEnd::FinalCopy;
  });
}

bool LeftFog(CDemoTransition& runner) {
  const int w = runner.Width();
  return Fog(runner, LeftFogWeight, [w](auto frame) {
    // The edge runs past the right side so that the band can leave the picture. At width 200 the
    // last p is 320, where column 199 has weight 242; the final copy closes the gap.
    for (int p = 0; p < w + kFogBand; p += kFogStep) {
      if (!frame(p)) return;
    }
  });
}

bool RightFog(CDemoTransition& runner) {
  const int w = runner.Width();
  return Fog(runner, RightFogWeight, [w](auto frame) {
    // The mirror of LeftFog: at width 200, p goes from 200 down to -120 in 33 frames, and column 0
    // ends at weight 240. The first frame changes no pixel, since no column lies right of p.
    for (int p = w; p > -kFogBand; p -= kFogStep) {
      if (!frame(p)) return;
    }
  });
}

}  // namespace demo_effects
