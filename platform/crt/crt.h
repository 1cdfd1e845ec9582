// The runtime library's generator and clock, compatible with the classic runtime.
#pragma once

#include <ctime>

namespace crt {

constexpr int kRandMax = 0x7FFF;
// state = state * 214013 + 2531011 (mod 2^32); value = bits 16 to 30 of the new state.
// One state per thread, 1 until seeded.
int rand();
void srand(unsigned int seed);
// Seconds since 1970 on the platform clock (scaled like every platform time).
std::time_t time(std::time_t* out);

}  // namespace crt
