#include "transitions/runner.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "settings/settings.h"
#include "platform/crt/crt.h"

namespace transitions {
namespace {

constexpr long long kRandRange = 32768;

std::atomic<LONG> g_heavyTransition{0};
std::once_flag g_seeded;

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

void SeedOncePerProcess() {
  std::call_once(g_seeded, [] { crt::srand(static_cast<unsigned int>(crt::time(nullptr))); });
}

}  // namespace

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
  SeedOncePerProcess();
  const DWORD id = ChooseTransition(wallpaper.settings);
  return RunTransitionEffect(wallpaper, id, TransitionCatalogue());
}

LONG HeavyTransitionFlag() { return g_heavyTransition.load(std::memory_order_relaxed); }

}  // namespace transitions
