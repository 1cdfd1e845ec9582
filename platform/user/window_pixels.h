// A window's area painted from a picture in memory: a renderer (the transition preview) hands
// the window a buffer of 0x00RRGGBB pixels, row by row; the realisation that shows the window
// paints it, the virtual desktop keeps it for tests. Callable from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/user/user.h"

namespace platform::user {

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  std::uint64_t serial = 0;           // counts the updates of this window
};

// Replaces the window's picture (width × height pixels, `pixels.size()` must be their number).
bool SetWindowPixels(HWND window, int width, int height, std::span<const std::uint32_t> pixels);
// False when the window has no picture.
bool ReadWindowPixels(HWND window, WindowPixels& picture);
void ForgetWindowPixels(HWND window);
// Called (on the updating thread) after every update; the GUI realisation repaints.
void SetWindowPixelsListener(std::function<void(HWND)> listener);

}  // namespace platform::user
