/*
 * Collects changed screen areas as a short list. Add drops an area that one rectangle already
 * covers, grows the newest one where ExtendsLast can, and otherwise appends, until a full list
 * collapses into one bounding box.
 */
#include "platform/ddraw/dirty_region.h"

#include "platform/ddraw/rect_math.h"

namespace platform::ddraw {

void DirtyRegion::Add(const RECT& area) {
  for (const RECT& r : rects_) {
    if (RectContains(r, area)) return;
  }
  if (ExtendsLast(area)) return;
  if (rects_.size() < kMaxRectangles) {
    rects_.push_back(area);
    return;
  }
  RECT bound = area;
  for (const RECT& r : rects_) bound = UnionRects(bound, r);
  rects_.assign(1, bound);
}

// Rows drawn one after another (or columns side by side) grow one rectangle.
bool DirtyRegion::ExtendsLast(const RECT& area) {
  if (rects_.empty()) return false;
  RECT& last = rects_.back();
  bool sameColumns = area.left == last.left && area.right == last.right;
  bool sameRows = area.top == last.top && area.bottom == last.bottom;
  // Touching edges count as well as overlap: rows 0 to 10, then 10 to 20 with equal columns,
  // become 0 to 20.
  if (sameColumns && area.top <= last.bottom && area.bottom >= last.top) {
    last = UnionRects(last, area);
    return true;
  }
  if (sameRows && area.left <= last.right && area.right >= last.left) {
    last = UnionRects(last, area);
    return true;
  }
  return false;
}

std::vector<RECT> DirtyRegion::Take() {
  std::vector<RECT> taken;
  taken.swap(rects_);
  rects_.reserve(kMaxRectangles);
  return taken;
}

}  // namespace platform::ddraw
