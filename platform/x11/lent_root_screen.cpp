#include "platform/x11/lent_root_screen.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/x11/shared_memory.h"

namespace platform::x11 {

std::shared_ptr<SharedSegment> SharedSegment::Create(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return nullptr;
  void* bits = AttachSegment(id, bytes);
  // Marked for removal at once: the segment goes when both sides have detached, even after a crash.
  shmctl(id, IPC_RMID, nullptr);
  if (bits == reinterpret_cast<void*>(-1)) return nullptr;
  return std::make_shared<SharedSegment>(id, static_cast<std::uint8_t*>(bits), bytes);
}

SharedSegment::~SharedSegment() { shmdt(bits_); }

}  // namespace platform::x11
