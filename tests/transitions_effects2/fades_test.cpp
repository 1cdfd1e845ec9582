// Fade and fog on small screens of every pixel format: what the overlay holds after the last
// frame or after a stop, the bytes that must survive, and what happens when a lock fails.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/overlay_surface.h"
#include "display/picture_surface.h"
#include "tests/support/effect_screen.h"
#include "transitions/effects_fades.h"
#include "transitions/pixel_blend.h"

namespace {

using namespace effects_test;
using transitions::fades::FrameEnd;
using transitions::fades::PixelEffect;
using transitions::fades::RunPixelEffect;
using transitions::fades::StandardFrameEnd;

// ---- The blend as the pixel format table defines it ----------------------------------------

struct Field {
  int shift;
  int bits;
};

// The channels of a pixel value, wherever the format keeps them.
std::vector<Field> ChannelsOf(int format) {
  if (format <= 5) return {{0, 8}, {8, 8}, {16, 8}};
  if (format <= 7) return {{10, 5}, {5, 5}, {0, 5}};
  if (format <= 9) return {{11, 5}, {5, 6}, {0, 5}};
  return {{0, 8}, {8, 8}};
}

// Every channel blended with the new picture's weight; a 32-bit pixel keeps its old byte 3, a
// 5-5-5 pixel ends with bit 15 clear.
std::uint32_t Blend(int format, std::uint32_t oldValue, std::uint32_t newValue, unsigned newWeight) {
  std::uint32_t out = format <= 3 ? (oldValue & 0xFF000000u) : 0;
  for (const Field f : ChannelsOf(format)) {
    const std::uint32_t mask = (1u << f.bits) - 1;
    const std::uint32_t o = (oldValue >> f.shift) & mask;
    const std::uint32_t n = (newValue >> f.shift) & mask;
    out |= ((o * (256 - newWeight) + n * newWeight) >> 8) << f.shift;
  }
  return out;
}

// The first pixel of `front` that is not the blend of the old and new picture with the new
// picture's weight at its column (-1: the old pixel untouched).
std::string FirstWrongPixel(const Snapshot& front, const Snapshot& oldPicture, const Snapshot& newPicture, int format,
                            const std::function<int(int x)>& newWeightAt) {
  for (int y = 0; y < front.height; ++y) {
    for (int x = 0; x < front.width; ++x) {
      const int weight = newWeightAt(x);
      const std::uint32_t want = weight < 0 ? oldPicture.Value(x, y)
                                            : Blend(format, oldPicture.Value(x, y), newPicture.Value(x, y),
                                                    static_cast<unsigned>(weight));
      if (front.Value(x, y) != want) {
        std::ostringstream text;
        text << "pixel (" << x << ", " << y << ") is " << std::hex << front.Value(x, y) << ", expected " << want;
        return text.str();
      }
    }
  }
  return {};
}

// Gives byte 3 of every 32-bit pixel of a surface a value of its own, so that keeping it shows.
void PaintFourthBytes(CSurface* surface, std::uint8_t seed) {
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  ASSERT_EQ(surface->Interface()->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
  for (DWORD y = 0; y < desc.dwHeight; ++y) {
    for (DWORD x = 0; x < desc.dwWidth; ++x) {
      bits[y * desc.lPitch + x * 4 + 3] = static_cast<std::uint8_t>(seed + x * 3 + y * 5);
    }
  }
  surface->Interface()->Unlock(nullptr);
}

std::string FormatName(const testing::TestParamInfo<int>& info) { return "format" + std::to_string(info.param); }

// ---- Unpacking and packing --------------------------------------------------------------------

TEST(PixelPacking, EverySixteenBitPixelSurvivesUnpackingAndPackingExceptBit15Of555) {
  for (int format = 6; format <= 9; ++format) {
    SCOPED_TRACE(format);
    const auto layout = transitions::blend::LayoutOf(format);
    ASSERT_TRUE(layout.has_value());
    std::vector<std::uint16_t> pixels(65536);
    for (std::size_t p = 0; p < pixels.size(); ++p) pixels[p] = static_cast<std::uint16_t>(p);
    std::vector<std::uint8_t> entries(pixels.size() * layout->entryBytes);
    std::vector<std::uint16_t> packed(pixels.size());
    transitions::blend::UnpackRow(*layout, reinterpret_cast<const std::uint8_t*>(pixels.data()), entries.data(),
                                  pixels.size(), pixels.size());
    transitions::blend::PackRow(*layout, entries.data(), reinterpret_cast<std::uint8_t*>(packed.data()), pixels.size(),
                                pixels.size());
    const std::uint16_t kept = format <= 7 ? 0x7FFF : 0xFFFF;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      ASSERT_EQ(packed[p], pixels[p] & kept) << "pixel " << p;
    }
  }
}

TEST(PixelPacking, FormatsOutsideTheTableHaveNoLayout) {
  EXPECT_FALSE(transitions::blend::LayoutOf(-1).has_value());
  EXPECT_FALSE(transitions::blend::LayoutOf(12).has_value());
}

// ---- Fade -------------------------------------------------------------------------------------

class FadeIn : public testing::TestWithParam<int> {};

// 85 levels ending at old weight 3 on 24- and 32-bit overlays, 64 ending at 4 on the others.
TEST_P(FadeIn, StopsOneLevelShortOfTheNewPictureKeepingByte3AndClearingBit15) {
  const int format = GetParam();
  EffectScreen screen({13, 5, format, 1});
  CWallpaper& w = screen.Wallpaper();
  if (format <= 3) {
    PaintFourthBytes(w.overlay, 0x11);
    PaintFourthBytes(w.screenBuffer, 0x97);
  }
  const Snapshot oldPicture = screen.Front();
  const Snapshot newPicture = screen.NewPicture();

  int frames = 0;
  const FrameEnd standard = StandardFrameEnd(w, PixelEffect::FadeIn);
  EXPECT_TRUE(RunPixelEffect(w, PixelEffect::FadeIn, [&](int frame) {
    frames = frame + 1;
    return standard(frame);
  }));

  const bool trueColour = format <= 5;
  EXPECT_EQ(frames, trueColour ? 85 : 64);
  const unsigned lastOldWeight = trueColour ? 3 : 4;
  const Snapshot front = screen.Front();
  ASSERT_EQ(front.width, 13) << "the overlay is still locked";
  EXPECT_EQ(FirstWrongPixel(front, oldPicture, newPicture, format, [&](int) { return 256 - lastOldWeight; }), "");
  for (int y = 0; y < front.height; ++y) {
    for (int x = 0; x < front.width; ++x) {
      if (format <= 3) {
        ASSERT_EQ(front.Value(x, y) >> 24, oldPicture.Value(x, y) >> 24) << x << ", " << y;
      }
      if (format == 6 || format == 7) {
        ASSERT_EQ(front.Value(x, y) & 0x8000u, 0u) << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPixelFormat, FadeIn, testing::Range(0, 12), FormatName);

// ---- Fog --------------------------------------------------------------------------------------

// The weight of the new picture at column x after the left fog's frame with band front p:
// columns left of p - 256 hold the new picture, the band blends, the rest is untouched.
int LeftFogWeight(int x, int p) {
  if (x < p - 256) return 256;
  if (x < p) return p - x;
  return -1;
}

// The right fog's mirror image with band front q.
int RightFogWeight(int x, int q) {
  if (x > q + 256) return 256;
  if (x > q) return x - q;
  return -1;
}

struct FogCase {
  const char* name;
  PixelEffect effect;
  int width;
  int lastFrame;  // the frame after which a stop is requested; -1 runs to the end
  int frames;     // frames drawn
  int bandFront;  // p or q of the last frame drawn
};

// On a 320-pixel-wide screen the left fog runs p = 0 to 570 (20 frames) and the right fog
// q = 320 down to -250 (20 frames).
const FogCase kFogCases[] = {
    {"LeftFogStoppedWithBandAndNewColumns", PixelEffect::LeftFog, 320, 10, 11, 300},
    {"LeftFogToTheEnd", PixelEffect::LeftFog, 320, -1, 20, 570},
    {"RightFogFirstFrameWritesNothing", PixelEffect::RightFog, 320, 0, 1, 320},
    {"RightFogSecondFrame", PixelEffect::RightFog, 320, 1, 2, 290},
    {"RightFogToTheEnd", PixelEffect::RightFog, 320, -1, 20, -250},
};

class Fog : public testing::TestWithParam<std::tuple<FogCase, int>> {};

TEST_P(Fog, LeavesTheBandOfItsLastFrameAndUnlocksTheOverlay) {
  const auto& [c, format] = GetParam();
  EffectScreen screen({c.width, 3, format, 1, false});
  CWallpaper& w = screen.Wallpaper();
  const Snapshot oldPicture = screen.Front();
  const Snapshot newPicture = screen.NewPicture();

  int frames = 0;
  const FrameEnd standard = StandardFrameEnd(w, c.effect);
  EXPECT_TRUE(RunPixelEffect(w, c.effect, [&](int frame) {
    frames = frame + 1;
    if (frame == c.lastFrame) w.RequestAbort();
    return standard(frame);
  }));
  EXPECT_EQ(frames, c.frames);

  const Snapshot front = screen.Front();
  ASSERT_EQ(front.width, c.width) << "the overlay is still locked";
  const auto weight = [&](int x) {
    return c.effect == PixelEffect::LeftFog ? LeftFogWeight(x, c.bandFront) : RightFogWeight(x, c.bandFront);
  };
  EXPECT_EQ(FirstWrongPixel(front, oldPicture, newPicture, format, weight), "");
}

INSTANTIATE_TEST_SUITE_P(Sweeps, Fog,
                         testing::Combine(testing::ValuesIn(kFogCases), testing::Values(kXrgb32, 5, 9, kUyvy)),
                         [](const testing::TestParamInfo<std::tuple<FogCase, int>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_format" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---- Locks that fail --------------------------------------------------------------------------

struct LockCase {
  const char* name;
  PixelEffect effect;
  bool holdOverlay;  // else the screen buffer
};

const LockCase kLockCases[] = {
    {"FadeInOverlayBusy", PixelEffect::FadeIn, true},
    {"FadeInScreenBufferBusy", PixelEffect::FadeIn, false},
    {"LeftFogOverlayBusy", PixelEffect::LeftFog, true},
    {"RightFogScreenBufferBusy", PixelEffect::RightFog, false},
};

class FailedLock : public testing::TestWithParam<LockCase> {};

// A surface that cannot be locked gives no memory to write to: the effect ends at once,
// touches nothing and leaves no lock of its own behind.
TEST_P(FailedLock, EndsTheEffectWithoutTouchingMemory) {
  const LockCase& c = GetParam();
  EffectScreen screen({40, 30, kXrgb32, 1});
  CWallpaper& w = screen.Wallpaper();
  const Snapshot oldPicture = screen.Front();
  const Snapshot newPicture = screen.NewPicture();
  IDirectDrawSurface7* held = c.holdOverlay ? w.overlay->Interface() : w.screenBuffer->Interface();
  DDSURFACEDESC2 desc = EmptySurfaceDesc();
  ASSERT_EQ(held->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  screen.ClearEvents();

  EXPECT_TRUE(RunPixelEffect(w, c.effect, [](int) { return false; }));
  EXPECT_TRUE(screen.Events().empty());
  ASSERT_EQ(held->Unlock(nullptr), DD_OK);
  EXPECT_TRUE(screen.Front() == oldPicture);
  EXPECT_TRUE(screen.NewPicture() == newPicture);
}

INSTANTIATE_TEST_SUITE_P(BusySurfaces, FailedLock, testing::ValuesIn(kLockCases),
                         [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace
