// Wheel notches that another process asked for and wants to hear the effect of (the command
// tool's "next" and "previous"): the effect as one word on the wire. The notch itself is done
// on the main thread (app/main_thread_calls.h).
#pragma once

#include <optional>
#include <string>

#include "app/show_decision.h"

// The effect as one word on the wire ("stepped", "locked", "ended-movement", ...), and back.
const char* NotchEffectWord(NotchEffect effect);
std::optional<NotchEffect> NotchEffectFromWord(const std::string& word);
// The answer when the main window did not tell the effect in time (the notch was posted).
inline constexpr const char* kNotchUnanswered = "unanswered";
