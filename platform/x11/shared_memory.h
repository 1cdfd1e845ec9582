// Mapping System V shared memory into this process.
#pragma once

#include <cstddef>

namespace platform::x11 {

// Maps segment `id` of `bytes` bytes for reading and writing; (void*)-1 when it cannot. The
// segment goes where an anonymous mapping of ours was made just before: the thread sanitizer
// forgets what it knew of an address range when a mapping is made there, which it does not
// for shmat alone (the stack of a thread that has ended could otherwise still seem written
// there, and the first write into the segment reported as a race).
void* AttachSegment(int id, std::size_t bytes);

}  // namespace platform::x11
