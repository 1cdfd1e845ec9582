// One frame buffer of an output's surface: XRGB memory shared with the compositor (wl_shm, a
// memfd). The compositor holds it from the commit that shows it until it releases it; a buffer
// it holds is not drawn into. `Stale` keeps what the buffer lacks of the latest screen, so that
// reusing it copies only those rectangles. Used on the desktop's event thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ddraw/dirty_region.h"

struct wl_buffer;
struct wl_shm;

namespace platform::wayland {

class ShmBuffer {
 public:
  // Null when the memory cannot be made. `released` runs when the compositor gives it back.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, std::function<void()> released);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Handle() const { return buffer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Pixels() const { return pixels_; }
  std::size_t StridePixels() const { return static_cast<std::size_t>(width_); }
  bool Held() const { return held_; }
  // The buffer was attached and committed: the compositor holds it until it releases it.
  void Lend() { held_ = true; }
  ddraw::DirtyRegion& Stale() { return stale_; }

 private:
  ShmBuffer(int width, int height, std::uint32_t* pixels, std::size_t bytes, std::function<void()> released);
  static void OnRelease(void* data, wl_buffer* buffer);

  const int width_;
  const int height_;
  std::uint32_t* const pixels_;
  const std::size_t bytes_;
  const std::function<void()> released_;
  wl_buffer* buffer_ = nullptr;
  bool held_ = false;
  ddraw::DirtyRegion stale_;
};

}  // namespace platform::wayland
