// Small rectangle helpers (right and bottom exclusive).
#pragma once

#include <algorithm>

#include "platform/wintypes.h"

namespace platform::ddraw {

constexpr RECT WholeRect(int width, int height) { return RECT{0, 0, width, height}; }
constexpr bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
constexpr int RectWidth(const RECT& r) { return r.right - r.left; }
constexpr int RectHeight(const RECT& r) { return r.bottom - r.top; }
// Tests the edges only, so an inverted rectangle such as {5, 5, 2, 2} passes; callers therefore
// test IsEmptyRect first.
constexpr bool RectInside(const RECT& r, int width, int height) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}
constexpr bool RectContains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
// Rectangles that do not meet give an inverted result, not a zeroed one: spans 0-10 and 20-30
// yield left 20, right 10. Test it with IsEmptyRect before use.
inline RECT IntersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
// The bounding box of both. An empty input still counts: joining {0, 0, 0, 0} stretches the result
// to the origin.
inline RECT UnionRects(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
constexpr bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace platform::ddraw
