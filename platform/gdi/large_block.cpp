/*
 * Serves small blocks from operator new and large ones from their own mappings, with no record
 * kept of either, so freeing works out the route and mapped length from the byte count alone.
 */
#include "platform/gdi/large_block.h"

#include <sys/mman.h>

namespace platform::gdi {
namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* AllocateBlock(std::size_t bytes) noexcept {
  if (bytes < kLargeBlockBytes) return ::operator new(bytes == 0 ? 1 : bytes, std::nothrow);
  const std::size_t length = RoundUp(bytes, 4096);
  if (length > SIZE_MAX - kLargeBlockBytes) return nullptr;
  // Map 2 MiB more than needed and give back what lies outside the aligned block.
  void* mapping = ::mmap(nullptr, length + kLargeBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapping);
  // With a 2 MiB block mapped at 3 MiB, the mapping ends at 7 MiB and the block starts at 4 MiB; 3
  // to 4 and 6 to 7 are given back.
  const std::uintptr_t aligned = RoundUp(start, kLargeBlockBytes);
  if (aligned > start) ::munmap(mapping, aligned - start);
  const std::uintptr_t end = start + length + kLargeBlockBytes;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// The byte count must be the one given to AllocateBlock.
void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes < kLargeBlockBytes) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUp(bytes, 4096));
}

}  // namespace platform::gdi
