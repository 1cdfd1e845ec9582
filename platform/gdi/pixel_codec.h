// Reading and writing one colour in each pixel layout a device context can draw into.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/gdi/pixel_memory.h"

namespace platform::gdi {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
};

constexpr int BytesPerPixel(PixelLayout layout) {
  switch (layout) {
    case PixelLayout::Xrgb8888: return 4;
    case PixelLayout::Rgb888: return 3;
    case PixelLayout::Rgb555:
    case PixelLayout::Rgb565: return 2;
  }
  return 4;
}

// The colour bits of a 16-bit pixel; 5-5-5 pixels keep their top bit as it was.
constexpr std::uint16_t Pack555(Rgb c) {
  return static_cast<std::uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}
constexpr std::uint16_t Pack565(Rgb c) {
  return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
// Widening repeats the top bits, so full intensity reads back as 255.
constexpr std::uint8_t Widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
constexpr std::uint8_t Widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// Writes the colour bits only: byte 3 of a 32-bit pixel and bit 15 of a 5-5-5 pixel stay.
template <PixelLayout kLayout>
inline void StoreColour(std::uint8_t* pixel, Rgb c) {
  if constexpr (kLayout == PixelLayout::Xrgb8888 || kLayout == PixelLayout::Rgb888) {
    pixel[0] = c.b;
    pixel[1] = c.g;
    pixel[2] = c.r;
  } else if constexpr (kLayout == PixelLayout::Rgb555) {
    std::uint16_t value;
    std::memcpy(&value, pixel, 2);
    value = static_cast<std::uint16_t>((value & 0x8000u) | Pack555(c));
    std::memcpy(pixel, &value, 2);
  } else {
    std::uint16_t value = Pack565(c);
    std::memcpy(pixel, &value, 2);
  }
}

template <PixelLayout kLayout>
inline Rgb LoadColour(const std::uint8_t* pixel) {
  if constexpr (kLayout == PixelLayout::Xrgb8888 || kLayout == PixelLayout::Rgb888) {
    return Rgb{pixel[2], pixel[1], pixel[0]};
  } else if constexpr (kLayout == PixelLayout::Rgb555) {
    std::uint16_t value;
    std::memcpy(&value, pixel, 2);
    return Rgb{Widen5((value >> 10) & 31u), Widen5((value >> 5) & 31u), Widen5(value & 31u)};
  } else {
    std::uint16_t value;
    std::memcpy(&value, pixel, 2);
    return Rgb{Widen5((value >> 11) & 31u), Widen6((value >> 5) & 63u), Widen5(value & 31u)};
  }
}

inline void StoreColour(PixelLayout layout, std::uint8_t* pixel, Rgb c) {
  switch (layout) {
    case PixelLayout::Xrgb8888: StoreColour<PixelLayout::Xrgb8888>(pixel, c); break;
    case PixelLayout::Rgb888: StoreColour<PixelLayout::Rgb888>(pixel, c); break;
    case PixelLayout::Rgb555: StoreColour<PixelLayout::Rgb555>(pixel, c); break;
    case PixelLayout::Rgb565: StoreColour<PixelLayout::Rgb565>(pixel, c); break;
  }
}

inline Rgb LoadColour(PixelLayout layout, const std::uint8_t* pixel) {
  switch (layout) {
    case PixelLayout::Xrgb8888: return LoadColour<PixelLayout::Xrgb8888>(pixel);
    case PixelLayout::Rgb888: return LoadColour<PixelLayout::Rgb888>(pixel);
    case PixelLayout::Rgb555: return LoadColour<PixelLayout::Rgb555>(pixel);
    case PixelLayout::Rgb565: return LoadColour<PixelLayout::Rgb565>(pixel);
  }
  return Rgb{};
}

// Calls fn with the layout as a compile-time constant, so per-pixel loops carry no switch.
template <typename Fn>
inline decltype(auto) WithLayout(PixelLayout layout, Fn&& fn) {
  switch (layout) {
    case PixelLayout::Rgb888: return fn(std::integral_constant<PixelLayout, PixelLayout::Rgb888>{});
    case PixelLayout::Rgb555: return fn(std::integral_constant<PixelLayout, PixelLayout::Rgb555>{});
    case PixelLayout::Rgb565: return fn(std::integral_constant<PixelLayout, PixelLayout::Rgb565>{});
    case PixelLayout::Xrgb8888: break;
  }
  return fn(std::integral_constant<PixelLayout, PixelLayout::Xrgb8888>{});
}

inline std::uint8_t* PixelAddress(const PixelMemory& memory, int x, int y) {
  return memory.bits + static_cast<long>(y) * memory.pitch + static_cast<long>(x) * BytesPerPixel(memory.layout);
}

}  // namespace platform::gdi
