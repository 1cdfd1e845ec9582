/*
 * Keeps one screen image and its changed rectangles under lock_. Frames come in two ways: Present
 * copies from the caller's image, while ComposeInto lets the caller draw straight into screen_ and
 * ShowComposed then reports what changed. TakeChanges and CopyOut are the reading side.
 */
#include "platform/wayland/screen_frames.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/rect_math.h"

namespace platform::wayland {

ScreenFrames::ScreenFrames(std::function<void()> wake) : wake_(std::move(wake)) {}

// The caller must hold lock_, which is not recursive. Clipping keeps rectangles outside the image
// out of changes_.
void ScreenFrames::NoteChanges(const std::vector<RECT>& region, int width, int height) {
  const RECT whole = ddraw::WholeRect(width, height);
  for (const RECT& area : region) {
    const RECT clipped = ddraw::IntersectRects(area, whole);
    if (!ddraw::IsEmptyRect(clipped)) changes_.Add(clipped);
  }
}

void ScreenFrames::Present(const std::vector<RECT>& region, const desktop::XrgbImage& screen) {
  {
    std::lock_guard guard(lock_);
    const bool resized = screen_.width != screen.width || screen_.height != screen.height;
    // After a size change the old pixels no longer line up, so the whole image is copied and
    // marked, whatever `region` says.
    if (resized) {
      screen_ = screen;
      changes_.Add(ddraw::WholeRect(screen.width, screen.height));
    } else {
      const RECT whole = ddraw::WholeRect(screen.width, screen.height);
      for (const RECT& area : region) {
        const RECT clipped = ddraw::IntersectRects(area, whole);
        if (ddraw::IsEmptyRect(clipped)) continue;
        const int width = ddraw::RectWidth(clipped);
        for (int y = clipped.top; y < clipped.bottom; ++y) {
          // Rows are packed without padding: at width 1920, row 2 and left 10 start at pixel 3850.
          const std::size_t at = static_cast<std::size_t>(y) * screen.width + clipped.left;
          std::memcpy(&screen_.pixels[at], &screen.pixels[at], static_cast<std::size_t>(width) * 4);
        }
      }
      NoteChanges(region, screen.width, screen.height);
    }
  }
  presented_.fetch_add(1);
  // The lock is already released, so wake_ may lead straight to TakeChanges without deadlock.
  wake_();
}

bool ScreenFrames::ComposeInto(int width, int height, const std::function<void(const desktop::FrameTarget&)>& compose) {
  std::lock_guard guard(lock_);
  desktop::FrameTarget target;
  if (screen_.width != width || screen_.height != height) {
    screen_.width = width;
    screen_.height = height;
    screen_.pixels.assign(static_cast<std::size_t>(width) * height, fill_.load());
    changes_.Add(ddraw::WholeRect(width, height));
    target.fresh = true;
  }
  target.pixels = screen_.pixels.data();
  target.width = width;
  target.height = height;
  target.stride = static_cast<std::size_t>(width);
  // Runs with lock_ held, so `compose` must not call back into the locking methods. The pixel
  // pointer is good only during this call, since a later resize may reallocate the image.
  compose(target);
  return true;
}

void ScreenFrames::ShowComposed(const std::vector<RECT>& region) {
  {
    std::lock_guard guard(lock_);
    NoteChanges(region, screen_.width, screen_.height);
  }
  presented_.fetch_add(1);
  wake_();
}

std::vector<RECT> ScreenFrames::TakeChanges() {
  std::lock_guard guard(lock_);
  return changes_.Take();
}

void ScreenFrames::CopyOut(const RECT& area, std::uint32_t* target, std::size_t targetStride,
                           POINT targetOrigin) const {
  const std::uint32_t fill = fill_.load();
  std::lock_guard guard(lock_);
  const RECT drawn = ddraw::IntersectRects(area, ddraw::WholeRect(screen_.width, screen_.height));
  const bool anyDrawn = !ddraw::IsEmptyRect(drawn);
  for (int y = area.top; y < area.bottom; ++y) {
    // `area` must not start above or left of targetOrigin, because the row difference is cast to
    // an unsigned type.
    std::uint32_t* row = target + static_cast<std::size_t>(y - targetOrigin.y) * targetStride;
    auto at = [&](int x) { return row + (x - targetOrigin.x); };
    if (!anyDrawn || y < drawn.top || y >= drawn.bottom) {
      std::fill(at(area.left), at(area.right), fill);
      continue;
    }
    // A row is written in three parts: fill, screen pixels, fill. With `area` spanning 0 to 100
    // and the screen 80 wide, the left part is empty, 80 pixels are copied and 20 filled.
    std::fill(at(area.left), at(drawn.left), fill);
    const std::uint32_t* source = &screen_.pixels[static_cast<std::size_t>(y) * screen_.width];
    std::memcpy(at(drawn.left), source + drawn.left, static_cast<std::size_t>(ddraw::RectWidth(drawn)) * 4);
    std::fill(at(drawn.right), at(area.right), fill);
  }
}

}  // namespace platform::wayland
