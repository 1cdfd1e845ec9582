// Waiting for what a desktop shows, and whole screens made of plain areas, for the tests that
// drive a desktop backend.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/desktop/desktop_types.h"

namespace testsupport {

// True as soon as `condition` holds, polling every `pollMs`; false when it still does not hold
// after `limitMs`.
inline bool WaitFor(const std::function<bool()>& condition, int limitMs, int pollMs = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return true;
}

inline platform::desktop::XrgbImage Solid(int width, int height, std::uint32_t xrgb) {
  platform::desktop::XrgbImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, xrgb);
  return image;
}

inline void Fill(platform::desktop::XrgbImage& image, const RECT& area, std::uint32_t xrgb) {
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill_n(image.pixels.begin() + static_cast<long>(y) * image.width + area.left, area.right - area.left, xrgb);
  }
}

}  // namespace testsupport
