/*
 * Keeps a random generator for each thread and a clock that adds the platform ticks since start-up
 * to the starting time.
 */
#include "platform/crt/crt.h"

#include <chrono>

#include "platform/kernel/kernel.h"

namespace crt {
namespace {

thread_local unsigned int t_state = 1;

const std::time_t kStartTime = std::time(nullptr);
const DWORD kStartTicks = ::GetTickCount();

}  // namespace

int rand() {
  // From state 1 the new state is 2745024, whose bits 16 to 30 give 41.
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { t_state = seed; }

std::time_t time(std::time_t* out) {
  DWORD elapsed = ::GetTickCount() - kStartTicks;
  std::time_t now = kStartTime + static_cast<std::time_t>(elapsed / 1000);
  if (out) *out = now;
  return now;
}

}  // namespace crt
