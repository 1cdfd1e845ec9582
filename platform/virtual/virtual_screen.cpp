/*
 * Keeps the presenter's latest picture in memory and counts what was sent. A frame arrives in one
 * of two ways: Present copies it in and counts it, or ComposeInto lets the caller draw into the
 * frame and ShowComposed counts it afterwards. One lock covers picture and counts, and readers get
 * copies.
 */
#include "platform/virtual/virtual_screen.h"

#include <algorithm>

#include "platform/virtual/virtual_desktop.h"

namespace platform::virtual_desktop {

void VirtualScreen::Present(const std::vector<RECT>& region, const desktop::XrgbImage& screen) {
  std::lock_guard guard(lock_);
  if (frame_.width != screen.width || frame_.height != screen.height) {
    // After a size change the whole picture is taken, since the old pixels no longer fit the new
    // rows; region is then only counted.
    frame_ = screen;
  } else {
    for (const RECT& r : region) {
      for (int y = r.top; y < r.bottom; ++y) {
        auto first = screen.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen.width;
        std::copy(first + r.left, first + r.right,
                  frame_.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame_.width + r.left);
      }
    }
  }
  Count(region);
}

bool VirtualScreen::ComposeInto(int width, int height,
                                const std::function<void(const desktop::FrameTarget&)>& compose) {
  if (width <= 0 || height <= 0) return false;
  std::lock_guard guard(lock_);
  desktop::FrameTarget target{nullptr, width, height, static_cast<std::size_t>(width)};
  if (frame_.width != width || frame_.height != height) {
    frame_.width = width;
    frame_.height = height;
    frame_.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    target.fresh = true;
  }
  // Read after the resize, which may move the pixels. compose runs with the lock held, so it must
  // not call this screen's methods.
  target.pixels = frame_.pixels.data();
  compose(target);
  return true;
}

void VirtualScreen::ShowComposed(const std::vector<RECT>& region) {
  std::lock_guard guard(lock_);
  Count(region);
}

void VirtualScreen::Count(const std::vector<RECT>& region) {
  ++stats_.presentations;
  for (const RECT& r : region) {
    // Overlaps count twice: two equal 10 x 10 rectangles add 200.
    stats_.pixels += static_cast<std::uint64_t>(r.right - r.left) * static_cast<std::uint64_t>(r.bottom - r.top);
  }
  stats_.lastRegion = region;
}

desktop::XrgbImage VirtualScreen::Frame() const {
  std::lock_guard guard(lock_);
  return frame_;
}

PresentStats VirtualScreen::Stats() const {
  std::lock_guard guard(lock_);
  return stats_;
}

void VirtualScreen::ResetStats() {
  std::lock_guard guard(lock_);
  stats_ = PresentStats{};
}

std::shared_ptr<VirtualScreen> TheVirtualScreen() {
  auto desktop = TheVirtualDesktop();
  return desktop ? desktop->Screen() : nullptr;
}

}  // namespace platform::virtual_desktop
