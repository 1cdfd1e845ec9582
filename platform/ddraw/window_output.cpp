/*
 * Keeps a picture of each window that has been drawn into and passes every change on.
 * PutWindowPixels merges a drawn rectangle into the stored picture under the store's lock, then
 * calls the painter after releasing it. CaptureWindow reads the same store, and both first drop
 * the pictures of destroyed windows.
 */
#include "platform/ddraw/window_output.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/ddraw/window_target.h"
#include "platform/user/user.h"
// Where the window system keeps pictures of windows for the realisation that shows them.
#if __has_include("platform/user/window_pixels.h")
#include "platform/user/window_pixels.h"
// Lets the call in PutWindowPixels drop out of builds that lack the header.
#define VELLORA_WINDOW_PICTURES 1
#endif

namespace platform::ddraw {
namespace {

struct WindowStore {
  std::mutex lock;
  std::unordered_map<HWND, XrgbImage> windows;  // guarded by `lock`
  std::shared_ptr<WindowPainter> painter;       // guarded by `lock`
};

WindowStore& Store() {
  // Never deleted, so calls made while other statics are being destroyed still find a live store.
  static WindowStore* store = new WindowStore();
  return *store;
}

void ForgetDestroyedWindows(std::unordered_map<HWND, XrgbImage>& windows) {
  std::erase_if(windows, [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace

// A PutWindowPixels already under way holds its own reference, so the old painter may still be
// called once after this returns.
void SetWindowPainter(std::shared_ptr<WindowPainter> painter) {
  std::lock_guard guard(Store().lock);
  Store().painter = std::move(painter);
}

XrgbImage CaptureWindow(HWND window) {
  WindowStore& store = Store();
  std::lock_guard guard(store.lock);
  ForgetDestroyedWindows(store.windows);
  auto found = store.windows.find(window);
  return found == store.windows.end() ? XrgbImage{} : found->second;
}

void PutWindowPixels(HWND window, const RECT& windowRect, const RECT& screenArea, const XrgbImage& pixels) {
  WindowStore& store = Store();
  const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
  // From screen to window coordinates: a window at left 100 and an area at left 130 give left =
  // 30.
  const int left = screenArea.left - windowRect.left, top = screenArea.top - windowRect.top;
  std::shared_ptr<WindowPainter> painter;
  XrgbImage shown;
  {
    std::lock_guard guard(store.lock);
    ForgetDestroyedWindows(store.windows);
    XrgbImage& image = store.windows[window];
    // A new entry is 0 x 0 and takes this path too. A resize discards what was drawn before and
    // starts black.
    if (image.width != width || image.height != height) {
      image = XrgbImage{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
    }
    for (int y = 0; y < pixels.height; ++y) {
      // No bounds test: the area must lie inside the window. With width = 200, top = 10, left =
      // 30, row y = 2 lands at 12 * 200 + 30 = 2430.
      std::copy_n(pixels.pixels.begin() + static_cast<std::ptrdiff_t>(y) * pixels.width, pixels.width,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * width + left);
    }
    painter = store.painter;
    // The painter gets a copy, as another thread may change `image` once the lock is released.
    if (painter) shown = image;
#ifdef VELLORA_WINDOW_PICTURES
    // Done under the lock, so pictures are handed over in the order they were stored.
    platform::user::SetWindowPixels(window, image.width, image.height, image.pixels);
#endif
  }
  if (painter) painter->PaintWindow(window, RECT{left, top, left + pixels.width, top + pixels.height}, shown);
}

bool VisiblePartOfWindow(HWND window, RECT& visible) {
  // `visible` is not written for a hidden window, so use it only after a true result.
  return IsWindowVisible(window) && GetWindowRect(window, &visible) && visible.right > visible.left &&
         visible.bottom > visible.top;
}

}  // namespace platform::ddraw
