// What the options sheet's Apply does with the choices of its pages, in the order the show
// relies on: stores them, hands a new folder to the wallpaper object and posts the commands
// that the running show acts on (auto move, fit). The sheet calls it with what its pages
// hold; the command tool's settings reach the running show the same way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "options/options_page.h"

class CSettings;
class COptionsHost;

struct SheetChoices {
  std::vector<bool> ticked;        // the transition page's items in list order (item i: effect i + 1)
  std::uint32_t transitionTime = 0;
  COptions::Choices page;          // the general page
};

// The transition page's ticks for the first `count` identifiers of `words` (an identifier
// that is no effect's ticks nothing).
std::vector<bool> TickedOfList(std::span<const std::uint32_t> words, std::int64_t count);
// The choices as the sheet's pages show them when they open over `settings`.
SheetChoices ChoicesOfSettings(const CSettings& settings);

// Stores `choices` and tells the running show (`host`) what needs its action.
void ApplySheetChoices(CSettings& settings, COptionsHost& host, const SheetChoices& choices);
