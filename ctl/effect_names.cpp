/*
 * Translates between the text form of a transition effect list and the numeric identifiers, with
 * the transition catalogue as the one source of names and valid numbers. Parsing splits the text
 * at commas, trims each entry and looks it up as a number or a name; a single unknown entry
 * rejects the whole list. Formatting goes the other way and writes "none" for an empty list, which
 * parsing accepts again.
 */
#include "ctl/effect_names.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "transitions/catalogue.h"

namespace {

// Strips spaces and tabs only; text made of nothing else gives an empty string.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The sizes are compared first because std::equal reads as many characters from the second string
// as the first one has.
bool SameIgnoringCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The identifier of one entry: an effect's name or its number.
std::optional<std::uint32_t> EffectOf(const std::string& entry) {
  std::uint32_t number = 0;
  const auto [end, result] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
  // Counts as a number only if the digits fill the entire entry: "5" is looked up by identifier,
  // while "5x" goes on to the name search.
  if (result == std::errc() && end == entry.data() + entry.size()) {
    if (transitions::FindTransition(number)) return number;
    return std::nullopt;
  }
  for (const transitions::TransitionEntry& effect : transitions::TransitionCatalogue()) {
    if (SameIgnoringCase(entry, effect.listText)) return effect.id;
  }
  return std::nullopt;
}

}  // namespace

void PrintEffects(std::ostream& out) {
  for (const transitions::TransitionEntry& effect : transitions::TransitionCatalogue()) {
    char line[64];
    std::snprintf(line, sizeof line, "%2u  %s\n", static_cast<unsigned>(effect.id), effect.listText);
    out << line;
  }
}

std::optional<std::vector<std::uint32_t>> ParseEffectList(const std::string& text, std::string* error) {
  std::vector<std::uint32_t> identifiers;
  // Blank text or "none" succeeds with an empty list, which callers must tell apart from the
  // nullopt of an error.
  if (const std::string whole = Trimmed(text); whole.empty() || SameIgnoringCase(whole, "none")) return identifiers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // A trailing comma, as in "5,", leaves start at the text's end, where substr still yields an
    // empty entry to look up.
    const std::string entry = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    const std::optional<std::uint32_t> identifier = EffectOf(entry);
    if (!identifier) {
      if (error) {
        *error = "\"" + entry + "\" is no effect: give names or numbers from 1 to 36, comma-separated " +
                 "(see vellora-ctl effects)";
      }
      return std::nullopt;
    }
    identifiers.push_back(*identifier);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // unique drops only neighbouring duplicates, so the sort has to come first: "35,5,5" becomes 5,
  // 35.
  std::sort(identifiers.begin(), identifiers.end());
  identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
  return identifiers;
}

std::string FormatEffectList(std::span<const std::uint32_t> identifiers) {
  if (identifiers.empty()) return "none";
  std::string text;
  for (const std::uint32_t identifier : identifiers) {
    if (!text.empty()) text += ",";
    const transitions::TransitionEntry* effect = transitions::FindTransition(identifier);
    // An identifier the catalogue lacks is written as its number instead of being dropped.
    text += effect ? effect->listText : std::to_string(identifier);
  }
  return text;
}
