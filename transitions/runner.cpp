#include "transitions/runner.h"

#include <algorithm>
#include <atomic>

#include "settings/settings.h"
#include "platform/crt/crt.h"

namespace transitions {
namespace {

constexpr long long kRandRange = 32768;

std::atomic<LONG> g_heavyTransition{0};
// The count of RunTransition calls in the high half, the last identifier run in the low half.
std::atomic<std::uint64_t> g_transitionsRun{0};
// Drawing threads seeded so far; it sets apart the seeds of threads that start within the same
// second of the clock.
std::atomic<unsigned int> g_seededThreads{0};
thread_local bool t_seeded = false;
constexpr unsigned int kSeedSpread = 0x9E3779B9u;  // odd, so successive threads get distinct seeds

// Raised for the life of one heavy effect.
class HeavyTransitionScope {
 public:
  explicit HeavyTransitionScope(DWORD id) : raised_(IsHeavyTransition(id)) {
    if (raised_) g_heavyTransition.store(1, std::memory_order_relaxed);
  }
  ~HeavyTransitionScope() { g_heavyTransition.store(0, std::memory_order_relaxed); }
  HeavyTransitionScope(const HeavyTransitionScope&) = delete;
  HeavyTransitionScope& operator=(const HeavyTransitionScope&) = delete;

 private:
  bool raised_;
};

}  // namespace

// The generator's state belongs to the thread: a restarted change worker is a new thread and
// would otherwise start from seed 1, picking the same first effect after every restart.
void SeedThisThreadOnce() {
  if (t_seeded) return;
  t_seeded = true;
  const unsigned int ordinal = g_seededThreads.fetch_add(1, std::memory_order_relaxed);
  crt::srand(static_cast<unsigned int>(crt::time(nullptr)) + ordinal * kSeedSpread);
}

DWORD TransitionSlot(int r, LONG count) {
  const long long entries = std::clamp<long long>(count, 0, kTransitionListWords);
  return static_cast<DWORD>((static_cast<long long>(r) * entries) / kRandRange);
}

DWORD ChooseTransition(const CSettings& settings) {
  const DWORD slot = TransitionSlot(crt::rand(), settings.transitionCount);
  return settings.transitionList[slot];
}

bool RunTransitionEffect(CWallpaper& wallpaper, DWORD id, std::span<const TransitionEntry> catalogue) {
  const auto entry = std::find_if(catalogue.begin(), catalogue.end(),
                                  [id](const TransitionEntry& e) { return e.id == id; });
  HeavyTransitionScope heavy(id);
  if (id < kFirstTransitionId || id > kLastTransitionId || entry == catalogue.end()) return false;
  return (wallpaper.*(entry->effect))();
}

bool RunTransition(CWallpaper& wallpaper) {
  SeedThisThreadOnce();
  const DWORD id = ChooseTransition(wallpaper.settings);
  const std::uint64_t runs = (g_transitionsRun.load(std::memory_order_relaxed) >> 32) + 1;
  const DWORD shownId = FindTransition(id) ? id : 0;
  g_transitionsRun.store((runs << 32) | shownId, std::memory_order_relaxed);
  return RunTransitionEffect(wallpaper, id, TransitionCatalogue());
}

TransitionsRun LastTransitionRun() {
  const std::uint64_t run = g_transitionsRun.load(std::memory_order_relaxed);
  return {static_cast<std::uint32_t>(run >> 32), static_cast<DWORD>(run & 0xFFFFFFFFu)};
}

LONG HeavyTransitionFlag() { return g_heavyTransition.load(std::memory_order_relaxed); }

}  // namespace transitions
