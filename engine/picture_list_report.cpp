/*
 * Turns the per-extension counts of passed-over files into one sentence for the user.
 */
#include "engine/picture_list_report.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "settings/more_formats.h"

std::string NotShownLine(const std::map<std::string, std::size_t>& countsByExtension) {
  std::vector<std::pair<std::string, std::size_t>> counts(countsByExtension.begin(), countsByExtension.end());
  // The map yields its extensions in name order and a stable sort keeps that order among equal
  // counts.
  std::stable_sort(counts.begin(), counts.end(), [](const auto& left, const auto& right) { return left.second > right.second; });
  std::size_t total = 0;
  std::string parts;
  for (const auto& [extension, count] : counts) {
    // A map holding only zeros therefore ends in the empty line, like an empty map.
    if (count == 0) continue;
    total += count;
    parts += (parts.empty() ? "" : ", ") + extension + ' ' + std::to_string(count);
  }
  if (total == 0) return {};
  return std::to_string(total) + (total == 1 ? " file" : " files") + " not shown: " + parts + "; set \"" +
         settings_names::kMoreFormats + "\" to 1 to show them";
}
