/*
 * Turns a comma-separated list of monitor geometries into rectangles and computes the screen that
 * encloses them. ParseMonitorLayout cuts the text at commas and hands each piece to ParseMonitor;
 * the first bad piece ends the parse with a message, and no partial list is returned.
 */
#include "platform/virtual/monitor_layout.h"

#include <algorithm>
#include <cstdio>

namespace platform::virtual_desktop {
namespace {

constexpr long kLargestSide = 16384;
constexpr long kFarthestPlace = 65536;

// One "WxH+X+Y": digits only, nothing before or after.
std::optional<RECT> ParseMonitor(const std::string& entry) {
  long width = 0, height = 0, x = 0, y = 0;
  int used = 0;
  // sscanf alone would skip blanks and accept minus signs; refusing other characters first rules
  // both out.
  if (entry.empty() || entry.find_first_not_of("0123456789x+") != std::string::npos) return std::nullopt;
  // %n does not count towards the result, so 4 means that all numbers were read. Comparing `used`
  // catches a tail: "1280x1024+0+0+5" stops after 13 of its 15 characters.
  if (std::sscanf(entry.c_str(), "%ldx%ld+%ld+%ld%n", &width, &height, &x, &y, &used) != 4 ||
      used != static_cast<int>(entry.size())) {
    return std::nullopt;
  }
  // These limits also keep the sums below small: an edge lies at 81920 at most.
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || x > kFarthestPlace ||
      y > kFarthestPlace) {
    return std::nullopt;
  }
  return RECT{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + width), static_cast<LONG>(y + height)};
}

}  // namespace

std::optional<std::vector<RECT>> ParseMonitorLayout(const std::string& text, std::string& problem) {
  std::vector<RECT> monitors;
  std::size_t start = 0;
  // The <= lets an empty text or a trailing comma yield one empty entry, which is then refused
  // instead of being ignored.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string entry = text.substr(start, comma - start);
    const std::optional<RECT> monitor = ParseMonitor(entry);
    if (!monitor) {
      problem = "\"" + entry + "\" is not a monitor: write WIDTHxHEIGHT+X+Y, for example 1280x1024+0+0 (sides 1 to " +
                std::to_string(kLargestSide) + ")";
      return std::nullopt;
    }
    monitors.push_back(*monitor);
    start = comma + 1;
  }
  return monitors;
}

// Monitors of 1280x1024+0+0 and 1024x768+1280+0 give a screen of 2304 × 1024; an empty list gives
// an empty rectangle.
RECT ScreenOfMonitors(const std::vector<RECT>& monitors) {
  RECT screen{0, 0, 0, 0};
  for (const RECT& monitor : monitors) {
    screen.right = std::max(screen.right, monitor.right);
    screen.bottom = std::max(screen.bottom, monitor.bottom);
  }
  return screen;
}

}  // namespace platform::virtual_desktop
