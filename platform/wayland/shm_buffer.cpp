/*
 * Creates a pixel buffer that this process and the compositor both map through one memory file.
 * Create returns null if the file or the mapping fails, closing what it had opened. The destructor
 * drops the Wayland buffer and then the mapping.
 */
#include "platform/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {
namespace {

// A file of `bytes` zero bytes in memory only; -1 when none can be made.
int AnonymousFile(std::size_t bytes) {
  const int fd = memfd_create("vellora-frame", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

ShmBuffer::ShmBuffer(int width, int height, std::uint32_t* pixels, std::size_t bytes, std::function<void()> released)
    : width_(width), height_(height), pixels_(pixels), bytes_(bytes), released_(std::move(released)) {}

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, std::function<void()> released) {
  if (!shm || width <= 0 || height <= 0) return nullptr;
  // Four bytes per pixel: 1920 by 1080 gives a stride of 7680 and 8294400 bytes.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  const int fd = AnonymousFile(bytes);
  if (fd < 0) return nullptr;
  // MAP_SHARED is what lets the compositor see pixels written here; a private mapping would keep
  // them in this process.
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  close(fd);  // the pool keeps the memory
  std::unique_ptr<ShmBuffer> made(
      new ShmBuffer(width, height, static_cast<std::uint32_t*>(memory), bytes, std::move(released)));
  made->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                            WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the pool's memory
  static const wl_buffer_listener listener = {.release = &ShmBuffer::OnRelease};
  // The listener holds the raw object pointer, which stays valid when the unique_ptr is moved.
  wl_buffer_add_listener(made->buffer_, &listener, made.get());
  return made;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_) wl_buffer_destroy(buffer_);
  munmap(pixels_, bytes_);
}

void ShmBuffer::OnRelease(void* data, wl_buffer*) {
  auto* self = static_cast<ShmBuffer*>(data);
  // Cleared before the callback, so that code run from it already finds this buffer free.
  self->held_ = false;
  if (self->released_) self->released_();
}

}  // namespace platform::wayland
