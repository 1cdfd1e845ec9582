// The parts of the screen that changed since the last presentation: a few rectangles, merged
// into their bounding box when there are too many.
#pragma once

#include <vector>

#include "platform/wintypes.h"

namespace platform::ddraw {

class DirtyRegion {
 public:
  static constexpr std::size_t kMaxRectangles = 16;

  // The rectangle must be clipped to the screen and not empty.
  void Add(const RECT& area);
  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rectangles() const { return rects_; }
  std::vector<RECT> Take();
  void Clear() { rects_.clear(); }

 private:
  bool ExtendsLast(const RECT& area);
  std::vector<RECT> rects_;
};

}  // namespace platform::ddraw
