/*
 * Maps private zero-filled pages straight from the kernel, apart from the heap, and can ask the
 * allocator to hand back its free memory.
 */
#include "platform/kernel/page_memory.h"

#include <malloc.h>
#include <sys/mman.h>

namespace platform::kernel {

PageMemory PageMemory::Map(std::size_t bytes) {
  if (bytes == 0) return {};
  void* bits = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bits == MAP_FAILED) return {};
  return PageMemory(static_cast<std::uint8_t*>(bits), bytes);
}

void PageMemory::Unmap() {
  if (bits_) munmap(bits_, bytes_);
  // Clearing both fields makes a second call do nothing.
  bits_ = nullptr;
  bytes_ = 0;
}

void ReturnFreeHeapMemory() { malloc_trim(0); }

}  // namespace platform::kernel
