/*
 * Translates notch effects to wire words and back through one table, so both directions stay in
 * step when an entry is added.
 */
#include "app/notch_requests.h"

#include <string>

namespace {

struct EffectWord {
  NotchEffect effect;
  const char* word;
};

constexpr EffectWord kWords[] = {
    {NotchEffect::None, "none"},
    {NotchEffect::Stepped, "stepped"},
    {NotchEffect::Locked, "locked"},
    {NotchEffect::EndedMovement, "ended-movement"},
    {NotchEffect::EndedTransition, "ended-transition"},
};

}  // namespace

const char* NotchEffectWord(NotchEffect effect) {
  for (const EffectWord& entry : kWords) {
    if (entry.effect == effect) return entry.word;
  }
  return "none";
}

// The match is exact, including case; "unanswered" is not in the table and gives nullopt.
std::optional<NotchEffect> NotchEffectFromWord(const std::string& word) {
  for (const EffectWord& entry : kWords) {
    if (word == entry.word) return entry.effect;
  }
  return std::nullopt;
}
