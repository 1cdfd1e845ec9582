// Window pictures kept per window.
#include "platform/user/window_pixels.h"

#include <map>
#include <mutex>

namespace platform::user {
namespace {

// `lock` guards both fields.
struct PictureTable {
  std::mutex lock;
  std::map<HWND, WindowPixels> pictures;
  std::function<void(HWND)> listener;
};

PictureTable& Table() {
  static PictureTable* table = new PictureTable();  // outlives every static destructor
  return *table;
}

}  // namespace

bool SetWindowPixels(HWND window, int width, int height, std::span<const std::uint32_t> pixels) {
  // A 2 × 3 picture needs exactly 6 pixels; a mismatch leaves the earlier picture and its serial
  // untouched. The cast comes before the multiplication so that the product is not computed in
  // int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return false;
  std::function<void(HWND)> listener;
  {
    std::lock_guard guard(Table().lock);
    WindowPixels& picture = Table().pictures[window];
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(pixels.begin(), pixels.end());
    ++picture.serial;
    // The listener is copied under the lock and called after it is released, so it can call
    // ReadWindowPixels without deadlocking.
    listener = Table().listener;
  }
  if (listener) listener(window);
  return true;
}

bool ReadWindowPixels(HWND window, WindowPixels& picture) {
  std::lock_guard guard(Table().lock);
  auto found = Table().pictures.find(window);
  if (found == Table().pictures.end()) return false;
  picture = found->second;
  return true;
}

// The serial goes with the picture: the next SetWindowPixels for this handle starts again at 1.
void ForgetWindowPixels(HWND window) {
  std::lock_guard guard(Table().lock);
  Table().pictures.erase(window);
}

void SetWindowPixelsListener(std::function<void(HWND)> listener) {
  std::lock_guard guard(Table().lock);
  Table().listener = std::move(listener);
}

}  // namespace platform::user
