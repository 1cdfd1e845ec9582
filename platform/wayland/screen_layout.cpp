/*
 * Builds the screen from the outputs in two passes, first the union of their rectangles, then each
 * output shifted into it, and compares two such layouts.
 */
#include "platform/wayland/screen_layout.h"

#include "platform/ddraw/rect_math.h"

namespace platform::wayland {

bool operator==(const ScreenLayout& a, const ScreenLayout& b) {
  if (a.origin.x != b.origin.x || a.origin.y != b.origin.y || a.width != b.width || a.height != b.height ||
      a.outputs.size() != b.outputs.size()) {
    return false;
  }
  // Order matters: the same outputs listed differently compare as unequal.
  for (std::size_t i = 0; i < a.outputs.size(); ++i) {
    const desktop::Output& x = a.outputs[i];
    const desktop::Output& y = b.outputs[i];
    if (x.id != y.id || !ddraw::operator==(x.area, y.area) || x.name != y.name || x.scale != y.scale) return false;
  }
  return true;
}

ScreenLayout LayoutOf(const std::vector<desktop::Output>& outputs) {
  ScreenLayout layout;
  bool first = true;
  RECT bounds{};
  for (const desktop::Output& output : outputs) {
    if (ddraw::IsEmptyRect(output.area)) continue;
    bounds = first ? output.area : ddraw::UnionRects(bounds, output.area);
    first = false;
  }
  // With no output of any size the layout stays zero by zero, so Empty() holds.
  if (first) return layout;
  layout.origin = POINT{bounds.left, bounds.top};
  layout.width = ddraw::RectWidth(bounds);
  layout.height = ddraw::RectHeight(bounds);
  for (desktop::Output output : outputs) {
    if (ddraw::IsEmptyRect(output.area)) continue;
    // Outputs spanning -1920 to 0 and 0 to 2560 give left bound -1920, and become 0 to 1920 and
    // 1920 to 4480.
    output.area = RECT{output.area.left - bounds.left, output.area.top - bounds.top, output.area.right - bounds.left,
                       output.area.bottom - bounds.top};
    layout.outputs.push_back(std::move(output));
  }
  return layout;
}

}  // namespace platform::wayland
