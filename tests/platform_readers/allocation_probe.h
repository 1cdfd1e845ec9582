// Watches the heap of the test program: the largest single block asked for while a probe lives.
#pragma once

#include <cstddef>

namespace readers_test {

class AllocationProbe {
 public:
  AllocationProbe();
  ~AllocationProbe();
  AllocationProbe(const AllocationProbe&) = delete;
  AllocationProbe& operator=(const AllocationProbe&) = delete;

  std::size_t largest() const;
};

}  // namespace readers_test
