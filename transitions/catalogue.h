// The catalogue of the 36 transitions: identifier (the position in the transition page's
// list plus one), the list text, the effect and the effect family.
#pragma once

#include <span>

#include "engine/wallpaper.h"
#include "platform/wintypes.h"

namespace transitions {

// An effect is a member operation of the wallpaper object that takes its state from the
// wallpaper's fields.
using TransitionEffect = bool (CWallpaper::*)();

enum class EffectFamily {
  SlidesMovesPullsDoors,
  LinesBlocksDiagonals,
  ShuttersIntercross,
  ClockCirclesCrossesZoom,
  FadeFog,
};

struct TransitionEntry {
  DWORD id;
  const char* listText;    // as the transition page lists it
  const char* effectName;  // the operation's name
  TransitionEffect effect;
  EffectFamily family;
};

constexpr DWORD kFirstTransitionId = 1;
constexpr DWORD kLastTransitionId = 36;

// All 36 entries in list order (entry i has identifier i + 1).
std::span<const TransitionEntry> TransitionCatalogue();
// The entry of an identifier; null outside 1 to 36.
const TransitionEntry* FindTransition(DWORD id);

}  // namespace transitions
