// The transition effects by the names the transition page lists them under, for the command
// line: "Fade-in,Left Fog" or "5,35".
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// Every effect: its number and its name, one a line.
void PrintEffects(std::ostream& out);

// A comma-separated list of names (any letter case) or numbers, in any order, each once or more;
// "none" or nothing at all is the empty list. Answers the identifiers in list order, each once, as
// the transition page stores its ticked items; an empty optional with the reason in `error` when an
// entry is neither the name nor the number of an effect.
std::optional<std::vector<std::uint32_t>> ParseEffectList(const std::string& text, std::string* error);

// The names of `identifiers`, comma-separated ("none" for an empty list); an identifier that is
// no effect's is written as its number.
std::string FormatEffectList(std::span<const std::uint32_t> identifiers);
