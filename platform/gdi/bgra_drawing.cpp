// Writing decoded B, G, R, A pixels into a device context, optionally blended by their alpha.
#include "platform/gdi/clipping.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/pixel_codec.h"

namespace platform::gdi {
namespace {

// round((source * alpha + destination * (255 - alpha)) / 255), exactly, without a division.
inline std::uint8_t Mix(unsigned source, unsigned destination, unsigned alpha) {
  // Adding 128 rounds to nearest, and adding t >> 8 turns the division by 256 into one by 255.
  // Source 200 over destination 100 at alpha 128 gives t = 38428, then (38428 + 150) >> 8 = 150;
  // the exact value is 150.2.
  unsigned t = source * alpha + destination * (255u - alpha) + 128u;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

template <PixelLayout kLayout>
void CopyRow(const std::uint8_t* bgra, std::uint8_t* out, int width) {
  if constexpr (kLayout == PixelLayout::Xrgb8888) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t s, d;
      std::memcpy(&s, bgra + 4 * x, 4);
      std::memcpy(&d, out + 4 * x, 4);
      // The top byte comes from the destination, so the source's alpha does not reach the
      // context's memory.
      d = (d & 0xFF000000u) | (s & 0x00FFFFFFu);
      std::memcpy(out + 4 * x, &d, 4);
    }
  } else {
    constexpr int kBytes = BytesPerPixel(kLayout);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* s = bgra + 4 * x;
      StoreColour<kLayout>(out + kBytes * x, Rgb{s[2], s[1], s[0]});
    }
  }
}

template <PixelLayout kLayout>
void BlendRow(const std::uint8_t* bgra, std::uint8_t* out, int width) {
  constexpr int kBytes = BytesPerPixel(kLayout);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* s = bgra + 4 * x;
    const unsigned alpha = s[3];
    std::uint8_t* pixel = out + kBytes * x;
    // Both ends of the alpha range skip the read of the destination; Mix would give the same
    // colours.
    if (alpha == 0) continue;
    if (alpha == 255) {
      StoreColour<kLayout>(pixel, Rgb{s[2], s[1], s[0]});
      continue;
    }
    // Narrow layouts are widened to 8 bits a channel for the mix, and StoreColour reduces the
    // result again.
    const Rgb under = LoadColour<kLayout>(pixel);
    StoreColour<kLayout>(pixel, Rgb{Mix(s[2], under.r, alpha), Mix(s[1], under.g, alpha), Mix(s[0], under.b, alpha)});
  }
}

}  // namespace

bool DrawBgraPixels(HDC dc, int x, int y, const BgraPixels& pixels, AlphaMode alpha) {
  // The target holds a reference until return, so a bitmap deleted meanwhile keeps its bits for
  // this draw.
  detail::DrawTarget target;
  if (!detail::AcquireDrawTarget(dc, target)) return false;
  const PixelMemory& memory = target.memory;
  int toX, fromX, width, toY, fromY, height;
  // Ten pixels drawn at x = -3 into a memory 5 wide give toX 0, fromX 3 and width 5. The outputs
  // are set only when something remains, hence the early return.
  if (!pixels.bits || !ClipAxis(x, 0, pixels.width, memory.width, pixels.width, toX, fromX, width) ||
      !ClipAxis(y, 0, pixels.height, memory.height, pixels.height, toY, fromY, height)) {
    return true;  // nothing visible
  }
  // The layout is chosen once here, and the row loops are compiled separately for each layout.
  WithLayout(memory.layout, [&](auto layout) {
    constexpr PixelLayout kLayout = decltype(layout)::value;
    for (int row = 0; row < height; ++row) {
      const std::uint8_t* source = pixels.bits + static_cast<long>(fromY + row) * pixels.pitch + 4L * fromX;
      std::uint8_t* destination = PixelAddress(memory, toX, toY + row);
      if (alpha == AlphaMode::Blend) {
        BlendRow<kLayout>(source, destination, width);
      } else {
        CopyRow<kLayout>(source, destination, width);
      }
    }
  });
  return true;
}

}  // namespace platform::gdi
