// The platform clock: platform milliseconds advance at real speed divided by the time scale.
#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/kernel/kernel.h"
#include "platform/kernel/kernel_object.h"

namespace platform::kernel {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Answers 1 when the variable is unset, empty, not a number or above 1000. The test is written as
// a negation so that NaN fails it too.
double ScaleFromEnvironment() {
  const char* text = std::getenv("VELLORA_TIME_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text || !(value > 0.0) || value > 1000.0) return 1.0;
  return value;
}

// Platform time is platformBaseMs plus the real time since realBase divided by scale. The three
// fields belong together and are read and changed under lock.
struct Clock {
  std::mutex lock;
  double scale = ScaleFromEnvironment();
  SteadyClock::time_point realBase = SteadyClock::now();
  double platformBaseMs = 0.0;

  double NowMs() {
    std::lock_guard guard(lock);
    return NowMsLocked();
  }
  // The caller holds lock, which is not recursive, so SetTimeScale uses this and not NowMs.
  double NowMsLocked() const {
    std::chrono::duration<double, std::milli> real = SteadyClock::now() - realBase;
    return platformBaseMs + real.count() / scale;
  }
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

}  // namespace

SteadyClock::duration RealDuration(DWORD milliseconds) {
  double scale = GetTimeScale();
  std::chrono::duration<double, std::milli> real(static_cast<double>(milliseconds) * scale);
  return std::chrono::duration_cast<SteadyClock::duration>(real);
}

double PlatformMilliseconds() { return TheClock().NowMs(); }

}  // namespace platform::kernel

using namespace platform::kernel;

double GetTimeScale() {
  Clock& clock = TheClock();
  std::lock_guard guard(clock.lock);
  return clock.scale;
}

void SetTimeScale(double scale) {
  if (!(scale > 0.0)) return;
  Clock& clock = TheClock();
  std::lock_guard guard(clock.lock);
  // The time so far is banked at the old scale before realBase and scale change. After 500 real ms
  // at scale 1, a switch to 0.5 stores 500, and 100 more real ms give 500 + 100 / 0.5 = 700.
  clock.platformBaseMs = clock.NowMsLocked();
  clock.realBase = std::chrono::steady_clock::now();
  clock.scale = scale;
}

// Going through 64 bits keeps the conversion defined for large values; the count then wraps to
// DWORD.
DWORD GetTickCount() { return static_cast<DWORD>(static_cast<std::uint64_t>(TheClock().NowMs())); }

void Sleep(DWORD milliseconds) {
  SuspensionPoint();
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(RealDuration(milliseconds));
  }
  SuspensionPoint();
}
