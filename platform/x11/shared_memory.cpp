/*
 * Attaches a System V segment over address space reserved beforehand; failure returns shmat's
 * (void*)-1, not null.
 */
#include "platform/x11/shared_memory.h"

#include <sys/mman.h>
#include <sys/shm.h>

namespace platform::x11 {

void* AttachSegment(int id, std::size_t bytes) {
  void* place = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (place == MAP_FAILED) return shmat(id, nullptr, 0);
  // SHM_REMAP replaces the reservation, so bytes must cover the segment.
  void* attached = shmat(id, place, SHM_REMAP);
  if (attached == reinterpret_cast<void*>(-1)) munmap(place, bytes);
  return attached;
}

}  // namespace platform::x11
