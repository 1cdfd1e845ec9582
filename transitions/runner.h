// The transition runner: picks one of the enabled transitions at random and runs its effect.
#pragma once

#include <cstdint>
#include <span>

#include "transitions/catalogue.h"

class CSettings;

namespace transitions {

// Picks an enabled transition and runs its effect: the effect's result, or false for an
// identifier outside 1 to 36 (which runs nothing). The first call on each thread seeds that
// thread's runtime generator from the current time.
bool RunTransition(CWallpaper& wallpaper);

// Seeds the calling thread's generator from the current time, once per thread (threads seeded
// within the same second still get different seeds); later calls change nothing.
void SeedThisThreadOnce();

// The slot of the enabled list that a generator value r (0 to 32767) picks among `count`
// entries: (r x count) / 32768, so every one of them is equally likely and 0 for count 0.
// A count outside the list (corrupt settings) is held to 0 .. 40.
DWORD TransitionSlot(int r, LONG count);
// Draws one generator value and answers the identifier in the slot it picks. With a count
// of 0, entry 0 decides (a stale identifier, or 0).
DWORD ChooseTransition(const CSettings& settings);
// Runs the effect of `id` from `catalogue`, with the heavy transition flag raised for the
// pixel effects. False for an identifier the catalogue does not hold.
bool RunTransitionEffect(CWallpaper& wallpaper, DWORD id, std::span<const TransitionEntry> catalogue);

// "Fade-in", "Left Fog" and "Right Fog" touch every pixel with the processor.
constexpr bool IsHeavyTransition(DWORD id) { return id == 5 || id == 35 || id == 36; }
// 1 while a heavy transition runs; the main window's Options command reads it.
LONG HeavyTransitionFlag();

// The effect the last RunTransition ran (0 when its identifier ran none) and how many
// RunTransition calls there have been in the process, so that whoever saw a picture come can
// tell whether an effect brought it.
struct TransitionsRun {
  std::uint32_t count = 0;
  DWORD lastId = 0;
};
TransitionsRun LastTransitionRun();

}  // namespace transitions
